/*
 * Keeps, on the GUI thread, the list of transfers in pieces that are under way, while an
 * X11PieceSender on the writer's thread moves their pieces. The constructor hands the writer a
 * factory that makes the sender and an abandon timer on that thread. start, end and endOnThread
 * reach the sender through m_writer.perform. Its report of a finished transfer returns through a
 * queued call on the application object, and finds this object through the shared Link only while
 * it lives. ThreadSide is shared, so queued work keeps it alive past this object's destruction.
 */
#include "OrriloPlatform/Desktop/X11PictureTransfers.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11PieceSender.h"
#include "OrriloPlatform/Desktop/X11PropertyWriter.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

// Every 5 s while transfers run, the sender drops those whose asker stopped taking pieces; the
// timer stops once none remain.
constexpr int abandonCheckMilliseconds = 5000;
// A ChangeProperty request's own fields.
constexpr qsizetype propertyRequestHeader = 24;

} // namespace

struct X11PictureTransfers::ThreadSide
{
    std::unique_ptr<X11PieceSender> sender;
    QTimer* abandonCheck = nullptr;
};

qsizetype X11PictureTransfers::wholeLimit()
{
    xcb_connection_t* c = X11Connection::connection();
    // maximum_request_length counts 4-byte units: 65535 units give 262140 − 24 = 262116 bytes.
    // Without a connection the limit is 0, and start refuses everything.
    return c ? qsizetype(xcb_get_setup(c)->maximum_request_length) * 4 - propertyRequestHeader : 0;
}

X11PictureTransfers::X11PictureTransfers(X11PropertyWriter& writer, Ended ended)
    : m_writer(writer), m_ended(std::move(ended)), m_threadSide(std::make_shared<ThreadSide>()),
      m_link(std::make_shared<Link>(Link{this}))
{
    // Without the writer's own thread, no sender is ever made, so start refuses whatever needs
    // pieces.
    if (!m_writer.hasOwnThread())
        return;
    const xcb_atom_t incr = X11Connection::atom(QByteArrayLiteral("INCR"));
    // The factory runs with the writer's connection and a context object on its thread; the sender
    // and the timer live there.
    m_writer.setEventHandler([side = m_threadSide, link = std::weak_ptr<Link>(m_link),
                              incr](xcb_connection_t* c, QObject* context) -> X11PropertyWriter::EventHandler {
        side->sender = std::make_unique<X11PieceSender>(c, incr, [link](quint64 id, bool whole) {
            // The link is read on the GUI thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [link, id, whole] {
                    // The link is emptied by the destructor, so a report queued earlier finds no
                    // object.
                    if (const std::shared_ptr<Link> alive = link.lock(); alive && alive->transfers)
                        alive->transfers->senderEnded(id, whole);
                },
                Qt::QueuedConnection);
        });
        // Parented to the context, so the timer lives and fires on the writer's thread.
        side->abandonCheck = new QTimer(context);
        side->abandonCheck->setInterval(abandonCheckMilliseconds);
        QObject::connect(side->abandonCheck, &QTimer::timeout, context, [side] {
            side->sender->dropAbandoned();
            if (side->sender->isEmpty())
                side->abandonCheck->stop();
        });
        return [side](const xcb_generic_event_t& event) { side->sender->handle(event); };
    });
}

X11PictureTransfers::~X11PictureTransfers()
{
    // Emptied first, so reports already queued are ignored.
    m_link->transfers = nullptr;
    // The sender lets go of the windows it heard, on its own thread.
    m_writer.perform([side = m_threadSide](xcb_connection_t*) { side->sender.reset(); });
}

X11PictureTransfers::Start X11PictureTransfers::start(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                                      Bytes bytes, bool encoded)
{
    if (!bytes || wholeLimit() <= 0)
        return Start::refused;
    // The transfer that ran before into this property ends whether the new bytes go whole or in
    // pieces.
    end(requestor, property);
    if (bytes->size() <= wholeLimit()) {
        m_writer.write(requestor, property, type, 8, std::move(bytes));
        return Start::whole;
    }
    // At 32 transfers in pieces to one window, the 33rd is refused.
    if (!m_writer.hasOwnThread()
        || std::count_if(m_transfers.cbegin(), m_transfers.cend(), [&](const Transfer& transfer) {
               return transfer.requestor == requestor;
           }) >= transfersPerWindow)
        return Start::refused;
    Transfer transfer;
    transfer.id = ++m_lastId;
    transfer.requestor = requestor;
    transfer.property = property;
    transfer.encoded = encoded;
    m_transfers.append(transfer);
    m_writer.perform([side = m_threadSide, id = transfer.id, requestor, property, type,
                      bytes = std::move(bytes)](xcb_connection_t*) {
        // The sender may be gone, already reset by the destructor's queued work.
        if (!side->sender)
            return;
        side->sender->begin(id, requestor, property, type, bytes);
        if (!side->abandonCheck->isActive())
            side->abandonCheck->start();
    });
    return Start::inPieces;
}

void X11PictureTransfers::end(xcb_window_t requestor, xcb_atom_t property)
{
    const auto found = std::find_if(m_transfers.cbegin(), m_transfers.cend(), [&](const Transfer& transfer) {
        return transfer.requestor == requestor && transfer.property == property;
    });
    if (found == m_transfers.cend())
        return;
    const Transfer transfer = *found;
    m_transfers.erase(found);
    endOnThread(transfer.id);
    if (m_ended)
        m_ended(transfer.requestor, transfer.encoded, false);
}

void X11PictureTransfers::endAll(xcb_window_t requestor)
{
    // Walks backward so that takeAt does not shift entries not yet visited.
    for (qsizetype i = m_transfers.size() - 1; i >= 0; --i) {
        if (m_transfers[i].requestor != requestor)
            continue;
        const Transfer transfer = m_transfers.takeAt(i);
        endOnThread(transfer.id);
        if (m_ended)
            m_ended(transfer.requestor, transfer.encoded, false);
    }
}

bool X11PictureTransfers::carriesOwnBytes() const
{
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                       [](const Transfer& transfer) { return !transfer.encoded; });
}

void X11PictureTransfers::endOnThread(quint64 id)
{
    m_writer.perform([side = m_threadSide, id](xcb_connection_t*) {
        if (side->sender)
            side->sender->end(id);
    });
}

void X11PictureTransfers::senderEnded(quint64 id, bool whole)
{
    // A transfer the GUI thread ended meanwhile was reported then.
    const auto found = std::find_if(m_transfers.cbegin(), m_transfers.cend(),
                                    [id](const Transfer& transfer) { return transfer.id == id; });
    // A missing id was already ended and reported by end or endAll.
    if (found == m_transfers.cend())
        return;
    const Transfer transfer = *found;
    m_transfers.erase(found);
    if (m_ended)
        m_ended(transfer.requestor, transfer.encoded, whole);
}
