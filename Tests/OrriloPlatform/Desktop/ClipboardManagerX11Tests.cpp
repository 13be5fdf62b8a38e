#include "OrriloPlatform/Desktop/ClipboardManager.h"
#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/X11SelectionWrites.h"
#include "OtherXClient.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <thread>

namespace {

bool runsOnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A clipboard manager on an X connection and a thread of its own, as the desktop's runs: at a
// SAVE_TARGETS request it reads the targets named, fetches each from the clipboard and answers that
// it keeps them.
class KeepingManager
{
public:
    KeepingManager() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, 0, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_set_selection_owner(m_connection, m_window, atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
        // Owned once the server has answered a later request.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_thread = std::thread([this] { run(); });
    }
    ~KeepingManager()
    {
        m_stopping = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    QList<QByteArray> targets() const
    {
        QMutexLocker lock(&m_mutex);
        return m_targets;
    }
    QByteArray kept(const QByteArray& target) const
    {
        QMutexLocker lock(&m_mutex);
        return m_kept.value(target);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    QByteArray nameOf(xcb_atom_t atom)
    {
        xcb_get_atom_name_reply_t* reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
        const QByteArray name =
            reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray();
        std::free(reply);
        return name;
    }
    QByteArray property(xcb_window_t window, xcb_atom_t property)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 1, window, property, XCB_ATOM_ANY, 0, 1 << 24), nullptr);
        const QByteArray value = reply ? QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                                    xcb_get_property_value_length(reply))
                                       : QByteArray();
        std::free(reply);
        return value;
    }
    // The next event of the type, within ten seconds; freed by the caller.
    xcb_generic_event_t* next(uint8_t type)
    {
        for (int waited = 0; !m_stopping && waited < 10000; waited += 20) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & ~0x80) == type)
                    return event;
                std::free(event);
            }
            pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&ready, 1, 20);
        }
        return nullptr;
    }
    void run()
    {
        while (!m_stopping) {
            auto* event = reinterpret_cast<xcb_selection_request_event_t*>(next(XCB_SELECTION_REQUEST));
            if (!event)
                continue;
            const xcb_selection_request_event_t request = *event;
            std::free(event);
            const QByteArray list = property(request.requestor, request.property);
            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list.constData());
            for (qsizetype i = 0; i < list.size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
                const xcb_atom_t target = atoms[i];
                const xcb_atom_t into = atom("KEPT");
                xcb_convert_selection(m_connection, m_window, atom("CLIPBOARD"), target, into, request.time);
                xcb_flush(m_connection);
                std::free(next(XCB_SELECTION_NOTIFY));
                QMutexLocker lock(&m_mutex);
                m_targets.append(nameOf(target));
                m_kept.insert(m_targets.last(), property(m_window, into));
            }
            X11SelectionWrites::answer(m_connection, request, request.property);
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
    std::atomic<bool> m_stopping = false;
    mutable QMutex m_mutex;
    QList<QByteArray> m_targets;
    QHash<QByteArray, QByteArray> m_kept;
    std::thread m_thread;
};

// A keeper as Xfce's clipman is: it owns the manager's selection but answers no SAVE_TARGETS, and
// reads each copy as it comes: the picture first, then, after a pause (clipman turns it into a
// history entry), every target at hand in turn, and last an encoding.
class ReadingKeeper
{
public:
    explicit ReadingKeeper(std::chrono::milliseconds pause)
        : m_pause(pause), m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, 0, m_window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_set_selection_owner(m_connection, m_window, atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_thread = std::thread([this] { run(); });
    }
    ~ReadingKeeper()
    {
        m_thread.join();
        xcb_disconnect(m_connection);
    }

    bool isDone() const { return m_done; }
    // What it read of each target, once it has read the last.
    QHash<QByteArray, QByteArray> read() const
    {
        QMutexLocker lock(&m_mutex);
        return m_read;
    }
    // When it had read every target at hand, on a steady clock.
    std::optional<std::chrono::steady_clock::time_point> readAllAtHandAt() const
    {
        QMutexLocker lock(&m_mutex);
        return m_readAllAtHandAt;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    // The target's bytes, as the clipboard's owner answers; empty when it refused or is gone.
    QByteArray convert(const char* target)
    {
        const xcb_atom_t into = atom("READ");
        xcb_convert_selection(m_connection, m_window, atom("CLIPBOARD"), atom(target), into, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        for (int waited = 0; waited < 10000; waited += 20) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool answer = (event->response_type & ~0x80) == XCB_SELECTION_NOTIFY;
                const xcb_atom_t property = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                std::free(event);
                if (!answer)
                    continue;
                if (property == XCB_ATOM_NONE)
                    return {};
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    m_connection, xcb_get_property(m_connection, 1, m_window, into, XCB_ATOM_ANY, 0, 1 << 24), nullptr);
                const QByteArray value = reply ? QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                                            xcb_get_property_value_length(reply))
                                               : QByteArray();
                std::free(reply);
                return value;
            }
            pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&ready, 1, 20);
        }
        return {};
    }
    void run()
    {
        const QByteArray first = convert("image/png");
        std::this_thread::sleep_for(m_pause);
        QHash<QByteArray, QByteArray> read{{"image/png", first}};
        for (const char* target : {"TIMESTAMP", "image/png", "text/uri-list", "x-special/gnome-copied-files"})
            read.insert(target, convert(target));
        {
            QMutexLocker lock(&m_mutex);
            m_readAllAtHandAt = std::chrono::steady_clock::now();
        }
        read.insert("image/bmp", convert("image/bmp"));
        QMutexLocker lock(&m_mutex);
        m_read = read;
        m_done = true;
    }

    std::chrono::milliseconds m_pause;
    xcb_connection_t* m_connection;
    xcb_window_t m_window = XCB_NONE;
    mutable QMutex m_mutex;
    QHash<QByteArray, QByteArray> m_read;
    std::optional<std::chrono::steady_clock::time_point> m_readAllAtHandAt;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

} // namespace

TEST(ClipboardManagerOnX11, NothingIsHandedOverWithoutAManagerOrWithoutAClipboardOfItsOwn)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display";
    TestEnvironment environment;
    OtherXClient other;
    if (other.isOwned("CLIPBOARD_MANAGER"))
        GTEST_SKIP() << "a clipboard manager runs on this display";
    const QString path = writeFile(environment.path(QStringLiteral("shot.png")), "x");
    StandardErrorCapture log;

    ASSERT_TRUE(Pasteboard::write(std::nullopt, {path}));
    EXPECT_FALSE(ClipboardManager::handOver());

    // A manager runs, but the clipboard is another program's.
    ASSERT_TRUE(other.take("CLIPBOARD_MANAGER"));
    ASSERT_TRUE(other.take("CLIPBOARD"));
    EXPECT_FALSE(ClipboardManager::handOver());
    EXPECT_FALSE(log.text().contains("clipboard manager")) << log.text().toStdString();
}

TEST(ClipboardManagerOnX11, AManagerThatNeverAnswersHoldsTheHandOverNoLongerThanItsLimit)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display";
    TestEnvironment environment;
    OtherXClient hungManager;
    ASSERT_TRUE(hungManager.take("CLIPBOARD_MANAGER"));
    ASSERT_TRUE(Pasteboard::write(std::nullopt, {writeFile(environment.path(QStringLiteral("shot.png")), "x")}));

    StandardErrorCapture log;
    EXPECT_FALSE(ClipboardManager::handOver(std::chrono::milliseconds(300)));
    EXPECT_TRUE(log.text().contains("Failed to hand the clipboard to the clipboard manager: no answer within 300 ms"))
        << log.text().toStdString();
}

// The hand-over names the formats whose bytes are at hand, and the manager keeps the screenshot's
// own bytes: nothing is encoded while the exit waits.
TEST(ClipboardManagerOnX11, TheManagerKeepsTheBytesAtHandOfACopiedScreenshot)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display";
    TestEnvironment environment;
    if (OtherXClient().isOwned("CLIPBOARD_MANAGER"))
        GTEST_SKIP() << "a clipboard manager runs on this display";
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 90));
    // Stored without compression, as another program may write it: no encoding gives these bytes.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(100);
    writer.write(image);
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);
    ASSERT_TRUE(Pasteboard::writeFiles({path}));
    Pasteboard::waitForPictures();

    KeepingManager manager;
    StandardErrorCapture log;
    EXPECT_TRUE(ClipboardManager::handOver());
    EXPECT_EQ(manager.targets(), (QList<QByteArray>{"image/png", "text/uri-list", "x-special/gnome-copied-files"}));
    EXPECT_EQ(manager.kept("image/png"), png);
    EXPECT_EQ(manager.kept("text/uri-list").trimmed(), QUrl::fromLocalFile(path).toEncoded());
    EXPECT_FALSE(log.text().contains("clipboard manager")) << log.text().toStdString();
}

// A keeper that answers no hand-over but has begun reading the copy holds the exit past the limit
// until it has read all that is at hand, though it pauses longer than the limit between its reads;
// the encoding it asks for last is not waited for.
TEST(ClipboardManagerOnX11, AKeeperThatReadsEveryCopyIsLetReadAllThatIsAtHandBeforeTheExit)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display";
    TestEnvironment environment;
    if (OtherXClient().isOwned("CLIPBOARD_MANAGER"))
        GTEST_SKIP() << "a clipboard manager runs on this display";
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(140, 30, 90));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);
    ASSERT_TRUE(Pasteboard::writeFiles({path}));
    Pasteboard::waitForPictures();

    const auto limit = std::chrono::milliseconds(500);
    ReadingKeeper keeper(limit * 3);
    StandardErrorCapture log;
    EXPECT_FALSE(ClipboardManager::handOver(limit));
    EXPECT_TRUE(log.text().contains("Failed to hand the clipboard to the clipboard manager: no answer"))
        << log.text().toStdString();
    // Everything at hand has gone out by then: the keeper reads it all with nothing more served, as
    // after the exit.
    for (int waited = 0; !keeper.readAllAtHandAt() && waited < 5000; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(keeper.readAllAtHandAt().has_value());
    // It took everything whole, the encoding too, which this test's process still serves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.isDone(); }, 20000));
    EXPECT_EQ(keeper.read().value("image/png"), png);
    EXPECT_EQ(keeper.read().value("text/uri-list").trimmed(), QUrl::fromLocalFile(path).toEncoded());
    EXPECT_EQ(keeper.read().value("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    EXPECT_FALSE(keeper.read().value("TIMESTAMP").isEmpty());
    EXPECT_EQ(QImage::fromData(keeper.read().value("image/bmp"), "BMP").convertToFormat(QImage::Format_RGB32), image);
}
