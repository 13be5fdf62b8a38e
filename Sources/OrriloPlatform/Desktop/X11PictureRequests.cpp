/*
 * Takes the X selection requests for CLIPBOARD that arrive while the application owns it and a
 * picture is followed, and answers those naming an offered image type itself, leaving the rest to
 * Qt. Each taken request becomes an Answer in m_answers under a fresh id. The picture prepares the
 * bytes of each image type asked for, deliver puts them on the waiting pairs, and once none wait,
 * finish starts each pair's transfer and sends the notify through m_writer. A newer request into
 * the same property, or the end of the asker's window, drops the Answer unanswered. The static
 * queries all read the single instance that installed() makes.
 */
#include "OrriloPlatform/Desktop/X11PictureRequests.h"

#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Runtime/ProcessMemory.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>

namespace {

// The longest list of pairs read from a MULTIPLE request (8 bytes a pair); a longer one is refused
// whole.
constexpr uint32_t longestListedPairs = 4096;
// Once encodings have gone, the heap's freed pages go back after this pause, which gathers the
// ends of pastes that come together.
constexpr int releaseAfterMilliseconds = 250;

// Makes the filter on the first call and installs it with the running application, which must
// already exist; every later call returns that same instance.
X11PictureRequests* installed()
{
    static X11PictureRequests* filter = [] {
        auto* requests = new X11PictureRequests;
        QCoreApplication::instance()->installNativeEventFilter(requests);
        return requests;
    }();
    return filter;
}

} // namespace

X11PictureRequests::Pair X11PictureRequests::pairOf(xcb_atom_t target, xcb_atom_t property)
{
    Pair pair;
    pair.target = target;
    pair.property = property;
    return pair;
}

// Only transfers in pieces report here. Their window is not needed, since transferEnded only
// counts whole ones and schedules the release of encodings.
X11PictureRequests::X11PictureRequests()
    : m_transfers(m_writer, [this](xcb_window_t, bool encoded, bool whole) { transferEnded(encoded, whole); })
{
    // Single-shot, and each releaseEncodingsSoon restarts it. Encodings that end within 250 ms of
    // one another give one release, 250 ms after the last, run on the picture's thread pool rather
    // than the GUI thread.
    m_releaseEncodings.setSingleShot(true);
    m_releaseEncodings.setInterval(releaseAfterMilliseconds);
    QObject::connect(&m_releaseEncodings, &QTimer::timeout,
                     [] { PasteboardPicture::threads().start([] { ProcessMemory::releaseFreedMemory(); }); });
}

// A new picture clears what every client had asked, so hasBegunReading starts afresh; Answers
// still waiting for the old picture's bytes are kept.
void X11PictureRequests::follow(PasteboardPicture* picture)
{
    if (!X11Connection::connection() || !QCoreApplication::instance())
        return;
    X11PictureRequests* requests = installed();
    requests->m_picture = picture;
    requests->m_asked.clear();
}

bool X11PictureRequests::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client; it is masked so that such events are
    // handled too.
    switch (event->response_type & ~0x80) {
    case XCB_DESTROY_NOTIFY:
        // Qt hears it too: the window may be one it knows.
        windowDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return false;
    case XCB_SELECTION_REQUEST: {
        const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        // Every request is noted, including those answer() leaves to Qt, so the files asked for
        // also count toward hasReadAllAtHand.
        noteAsked(request);
        return answer(request);
    }
    default:
        return false;
    }
}

// Keyed by X client rather than window, since one program may ask from several. A MULTIPLE request
// is noted only as MULTIPLE, not by the targets in its list.
void X11PictureRequests::noteAsked(const xcb_selection_request_event_t& request)
{
    if (!m_picture || request.selection != X11Connection::atom(QByteArrayLiteral("CLIPBOARD"))
        || !X11Connection::isOwnWindow(request.owner))
        return;
    m_asked[clientOf(request.requestor)].insert(request.target);
}

// Returns true when this filter has taken the request, so Qt must not answer it as well, and false
// to leave it to Qt.
bool X11PictureRequests::answer(const xcb_selection_request_event_t& request)
{
    if (!m_picture || request.selection != X11Connection::atom(QByteArrayLiteral("CLIPBOARD"))
        || !X11Connection::isOwnWindow(request.owner))
        return false;
    Answer answer;
    answer.request = request;
    if (request.target == X11Connection::atom(QByteArrayLiteral("MULTIPLE"))) {
        if (request.property == XCB_ATOM_NONE)
            return false;
        std::optional<QList<Pair>> pairs = listedPairs(request, answer.listType);
        // A list that cannot be read is refused whole, with no property.
        if (!pairs) {
            m_writer.answer(request, XCB_ATOM_NONE);
            return true;
        }
        // Qt answers a sane list without pictures: the files, the targets, the time.
        if (pairs->size() <= pairsPerRequest && std::none_of(pairs->cbegin(), pairs->cend(), [this](const Pair& pair) {
                return !imageType(pair.target).isEmpty();
            }))
            return false;
        answer.multiple = true;
        answer.pairs = std::move(*pairs);
    } else {
        if (imageType(request.target).isEmpty())
            return false;
        // An asker of old that names no property gets the data under the target's name.
        answer.pairs = {pairOf(request.target, request.property != XCB_ATOM_NONE ? request.property : request.target)};
    }

    // Earlier Answers and transfers into any property this request uses end first; for MULTIPLE
    // that includes the list's own property, which the answer may rewrite.
    const xcb_window_t requestor = request.requestor;
    if (answer.multiple)
        supersede(requestor, request.property);
    for (const Pair& pair : std::as_const(answer.pairs))
        if (pair.property != XCB_ATOM_NONE)
            supersede(requestor, pair.property);
    // An asker whose window is gone is answered by nobody.
    if (!m_windows.hold(requestor))
        return true;

    // The image types asked for, each with the pairs that wait for its bytes.
    QHash<QString, QList<int>> awaited;
    QSet<xcb_atom_t> properties;
    // Pairs are refused when past pairsPerRequest, with no property, or with a property already
    // used. For example, a list of 40 pairs converts at most indexes 0 to 31.
    for (int i = 0; i < answer.pairs.size(); ++i) {
        Pair& pair = answer.pairs[i];
        // A property named twice would get two answers at once.
        if (i >= pairsPerRequest || pair.property == XCB_ATOM_NONE || properties.contains(pair.property)) {
            pair.refused = true;
            continue;
        }
        properties.insert(pair.property);
        if (const QString type = imageType(pair.target); !type.isEmpty()) {
            // Any image type other than the picture's own has to be encoded for the request.
            pair.encoded = type != m_picture->ownType();
            // Pairs asking for the same type share a single prepare call, and so one set of bytes.
            awaited[type].append(i);
        } else if (const QString format = otherFormat(pair.target); !format.isEmpty()) {
            // Formats other than images are read from the picture at once, so they never wait.
            pair.bytes = std::make_shared<const QByteArray>(m_picture->data(format));
        } else {
            pair.refused = true;
        }
    }
    // Ids only grow, so the id of a dropped Answer is never reused. deliver and finish look
    // Answers up by id because others may be erased meanwhile.
    answer.id = ++m_lastId;
    answer.awaited = int(awaited.size());
    const quint64 id = answer.id;
    m_answers.append(std::move(answer));
    if (awaited.isEmpty()) {
        finish(id);
        return true;
    }
    // The file's own bytes come at once, and may finish the answer here.
    for (auto it = awaited.cbegin(); it != awaited.cend(); ++it) {
        // The picture is gone, so null bytes are delivered, and finish refuses those pairs.
        if (!m_picture) {
            deliver(id, it.value(), nullptr);
            continue;
        }
        m_picture->prepare(it.key(), [this, id, pairs = it.value()](const Bytes& bytes) {
            // While the application closes down, late bytes are left undelivered.
            if (!QCoreApplication::closingDown())
                deliver(id, pairs, bytes);
        });
    }
    return true;
}

std::optional<QList<X11PictureRequests::Pair>>
X11PictureRequests::listedPairs(const xcb_selection_request_event_t& request, xcb_atom_t& listType) const
{
    xcb_connection_t* c = X11Connection::connection();
    if (!c)
        return std::nullopt;
    // The length is in 32-bit units: 4096 × 2 = 8192 atoms. Anything left beyond that shows in
    // bytes_after, and the whole list is refused.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, request.requestor, request.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                longestListedPairs * 2),
                               nullptr);
    if (!reply || reply->format != 32 || reply->type == XCB_ATOM_NONE || reply->bytes_after > 0) {
        std::free(reply);
        return std::nullopt;
    }
    listType = reply->type;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // A value of 12 atoms gives 6 pairs. With an odd count, the last atom is skipped by the loop.
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
    QList<Pair> pairs;
    pairs.reserve(count / 2);
    for (int i = 0; i + 1 < count; i += 2)
        pairs.append(pairOf(atoms[i], atoms[i + 1]));
    std::free(reply);
    return pairs;
}

QString X11PictureRequests::imageType(xcb_atom_t target) const
{
    // Only the offered image types are looked up: their atoms are known without asking the server.
    for (const QString& offered : ImageFileEncodings::offeredTypes())
        if (X11Connection::atom(offered.toLatin1()) == target)
            return offered;
    return {};
}

QString X11PictureRequests::otherFormat(xcb_atom_t target) const
{
    if (!m_picture)
        return {};
    // Image types belong to imageType, and the timestamp target is not answered here.
    for (const QString& format : m_picture->formats())
        if (!m_picture->isImageType(format) && format != PasteboardPicture::timestampTarget()
            && X11Connection::atom(format.toLatin1()) == target)
            return format;
    return {};
}

void X11PictureRequests::supersede(xcb_window_t requestor, xcb_atom_t property)
{
    m_transfers.end(requestor, property);
    // Every Answer that names the property is erased, each releasing the hold it took on the
    // window.
    for (auto it = m_answers.begin(); it != m_answers.end();) {
        const bool names = it->request.requestor == requestor
                           && ((it->multiple && it->request.property == property)
                               || std::any_of(it->pairs.cbegin(), it->pairs.cend(),
                                              [&](const Pair& pair) { return pair.property == property; }));
        if (names) {
            it = m_answers.erase(it);
            m_windows.release(requestor);
        } else {
            ++it;
        }
    }
}

// Null bytes mean a failed or missing preparation; the pairs keep them and finish refuses them.
void X11PictureRequests::deliver(quint64 id, const QList<int>& pairs, const Bytes& bytes)
{
    const auto answer =
        std::find_if(m_answers.begin(), m_answers.end(), [id](const Answer& candidate) { return candidate.id == id; });
    if (answer == m_answers.end()) {
        // Dropped meanwhile: what was encoded for it goes.
        if (bytes)
            releaseEncodingsSoon();
        return;
    }
    // Indexes refer to the Answer's pairs, which do not change once the Answer is stored.
    for (const int index : pairs)
        answer->pairs[index].bytes = bytes;
    if (--answer->awaited == 0)
        finish(id);
}

// The Answer is removed before any writing, so a later deliver for its id finds nothing and only
// schedules a release of encodings.
void X11PictureRequests::finish(quint64 id)
{
    const auto found =
        std::find_if(m_answers.begin(), m_answers.end(), [id](const Answer& candidate) { return candidate.id == id; });
    if (found == m_answers.end())
        return;
    Answer answer = std::move(*found);
    m_answers.erase(found);
    const xcb_window_t requestor = answer.request.requestor;
    bool refusedAny = false;
    bool encodedAny = false;
    int picturesWhole = 0;
    int ownBytesWhole = 0;
    for (Pair& pair : answer.pairs) {
        if (!pair.refused && pair.bytes) {
            // Only image targets written whole are counted here; the pieces of a transfer count in
            // transferEnded, once the asker has taken the last.
            switch (m_transfers.start(requestor, pair.property, pair.target, pair.bytes, pair.encoded)) {
            case X11PictureTransfers::Start::whole:
                if (!imageType(pair.target).isEmpty()) {
                    ++picturesWhole;
                    ownBytesWhole += pair.encoded ? 0 : 1;
                }
                break;
            case X11PictureTransfers::Start::inPieces:
                break;
            case X11PictureTransfers::Start::refused:
                pair.refused = true;
                break;
            }
        } else {
            pair.refused = true;
        }
        // An encoded pair whose bytes are null had nothing made, so it needs no release.
        refusedAny = refusedAny || pair.refused;
        encodedAny = encodedAny || (pair.encoded && pair.bytes);
    }
    if (answer.multiple) {
        // The pairs refused are named in the list with no property.
        if (refusedAny) {
            QList<xcb_atom_t> list;
            list.reserve(answer.pairs.size() * 2);
            for (const Pair& pair : std::as_const(answer.pairs))
                list << pair.target << (pair.refused ? xcb_atom_t(XCB_ATOM_NONE) : pair.property);
            // The list goes back in the type the asker gave it, as 32-bit items.
            m_writer.write(requestor, answer.request.property, answer.listType, 32,
                           std::make_shared<const QByteArray>(reinterpret_cast<const char*>(list.constData()),
                                                              list.size() * qsizetype(sizeof(xcb_atom_t))));
        }
        m_writer.answer(answer.request, answer.request.property);
    } else {
        const Pair& pair = answer.pairs.first();
        m_writer.answer(answer.request, pair.refused ? xcb_atom_t(XCB_ATOM_NONE) : pair.property);
    }
    // Delivered once written: the process may end right after, its writes with it.
    if (picturesWhole > 0) {
        // Counted while the writes are queued; afterWrites moves the count to m_delivered once the
        // writer has made them, so isPastingOwnBytes stays true until then.
        m_ownBytesInWrite += ownBytesWhole;
        m_writer.afterWrites([this, picturesWhole, ownBytesWhole] {
            m_delivered += picturesWhole;
            m_ownBytesInWrite -= ownBytesWhole;
        });
    }
    // Releases the hold taken in answer(); supersede and windowDestroyed are the only other ways
    // an Answer goes.
    m_windows.release(requestor);
    if (encodedAny)
        releaseEncodingsSoon();
}

void X11PictureRequests::transferEnded(bool encoded, bool whole)
{
    // Only pictures go in pieces.
    if (whole)
        ++m_delivered;
    if (encoded)
        releaseEncodingsSoon();
}

quint64 X11PictureRequests::picturesDelivered()
{
    // Checked first so that a query without X11 never creates and installs the filter.
    return X11Connection::connection() && QCoreApplication::instance() ? installed()->m_delivered : 0;
}

bool X11PictureRequests::isPastingOwnBytes()
{
    if (!X11Connection::connection() || !QCoreApplication::instance())
        return false;
    const X11PictureRequests* requests = installed();
    // Own bytes are under way when queued whole, moving in pieces, or still awaited by an Answer,
    // shown as a pair not refused, not encoded and without bytes yet.
    return requests->m_ownBytesInWrite > 0 || requests->m_transfers.carriesOwnBytes()
           || std::any_of(requests->m_answers.cbegin(), requests->m_answers.cend(), [](const Answer& answer) {
                  return std::any_of(answer.pairs.cbegin(), answer.pairs.cend(),
                                     [](const Pair& pair) { return !pair.refused && !pair.encoded && !pair.bytes; });
              });
}

bool X11PictureRequests::hasBegunReading(xcb_window_t window)
{
    if (!X11Connection::connection() || !QCoreApplication::instance() || window == XCB_NONE)
        return false;
    return installed()->m_asked.contains(clientOf(window));
}

bool X11PictureRequests::hasReadAllAtHand(xcb_window_t window)
{
    if (!X11Connection::connection() || !QCoreApplication::instance() || window == XCB_NONE)
        return false;
    const X11PictureRequests* requests = installed();
    if (!requests->m_picture)
        return false;
    const QSet<xcb_atom_t> asked = requests->m_asked.value(clientOf(window));
    const QStringList formats = requests->m_picture->formats();
    // Every format counts except encodings. With the own type, one encoding and the files on
    // offer, the client must have asked for both the own type and the files; no formats gives
    // true.
    return std::all_of(formats.cbegin(), formats.cend(), [&](const QString& format) {
        return (requests->m_picture->isImageType(format) && format != requests->m_picture->ownType())
               || asked.contains(X11Connection::atom(format.toLatin1()));
    });
}

uint32_t X11PictureRequests::clientOf(xcb_window_t window)
{
    // Clearing the resource-id bits leaves the base that all of one client's ids share: with a
    // mask of 0x001FFFFF, window 0x04A00007 gives 0x04A00000.
    return window & ~xcb_get_setup(X11Connection::connection())->resource_id_mask;
}

void X11PictureRequests::windowDestroyed(xcb_window_t window)
{
    // Only windows held for an Answer matter here.
    if (!m_windows.isHeld(window))
        return;
    // Its id may soon name another program's window: nothing of this one is kept.
    m_windows.forget(window);
    // Answers to the window are dropped without release, since the hold has already been
    // forgotten.
    m_answers.removeIf([window](const Answer& answer) { return answer.request.requestor == window; });
}

void X11PictureRequests::releaseEncodingsSoon() { m_releaseEncodings.start(); }
