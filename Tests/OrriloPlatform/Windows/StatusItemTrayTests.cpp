#include "DBusDaemon.h"
#include "FakeStatusNotifierWatcher.h"
#include "GlyphContrast.h"
#include "OrriloPlatform/Windows/StatusItem.h"
#include "OrriloPlatform/Windows/TrayIconImage.h"
#include "OrriloPlatform/Windows/TrayIconWindow.h"
#include "OtherXClient.h"
#include "UI/Common/BrandCaptureIconFactory.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <xcb/xcb.h>

namespace {

// An XEmbed tray host at the bottom-right of the display, ended with the test.
class TrayHost
{
public:
    // trayer's own panel is light (#DCDAD5); `dark` tints it #202020.
    bool start(bool dark = false)
    {
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            return false;
        QStringList arguments{QStringLiteral("--edge"),  QStringLiteral("bottom"),      QStringLiteral("--align"),
                              QStringLiteral("right"),   QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                              QStringLiteral("--width"), QStringLiteral("120"),         QStringLiteral("--heighttype"),
                              QStringLiteral("pixel"),   QStringLiteral("--height"),    QStringLiteral("32")};
        if (dark)
            arguments << QStringLiteral("--transparent") << QStringLiteral("true") << QStringLiteral("--alpha")
                      << QStringLiteral("0") << QStringLiteral("--tint") << QStringLiteral("0x202020");
        else
            arguments << QStringLiteral("--transparent") << QStringLiteral("false") << QStringLiteral("--tint")
                      << QStringLiteral("0x404040");
        m_process.start(trayer, arguments);
        return m_process.waitForStarted(5000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    ~TrayHost() { stop(); }

private:
    QProcess m_process;
};

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// How many requests the application's X connection sends while `work` runs, from the sequence
// numbers of two requests around it.
int requestsDuring(const std::function<void()>& work)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return -1;
    const unsigned int before = xcb_get_input_focus(connection).sequence;
    work();
    const unsigned int after = xcb_get_input_focus(connection).sequence;
    xcb_discard_reply(connection, before);
    xcb_discard_reply(connection, after);
    return int(after - before) - 1;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Hands the next thing the application does after an XEmbed embedded notice to that window.
class EmbeddedNoticeFollower : public QAbstractNativeEventFilter
{
public:
    EmbeddedNoticeFollower() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~EmbeddedNoticeFollower() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    xcb_window_t window = XCB_NONE;
    std::function<void()> next;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType != "xcb_generic_event_t" || (event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->window == window && window != XCB_NONE && client->format == 32 && client->data.data32[1] == 0
            && next)
            QMetaObject::invokeMethod(qApp, std::exchange(next, nullptr), Qt::QueuedConnection);
        return false;
    }
};

// What the screen shows there.
QImage screenArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Where a docked icon's glyph stands on the screen, drawn in black as the tray should show it.
struct DockedGlyph
{
    QRect frame;
    QImage glyph;
    QPoint offset;
};

// Once the item's icon is docked in the tray at the bottom of the screen; none when it never was.
std::optional<DockedGlyph> dockedGlyph(const StatusItem& item, const QImage& mark)
{
    if (!QTest::qWaitFor(
            [&] {
                return item.presentation() == StatusItem::Presentation::trayIcon && item.isVisible()
                       && item.buttonScreenRect().top() > 700;
            },
            30000))
        return std::nullopt;
    const QRect frame = item.trayIconWindow()->globalGeometry();
    const int side = std::min(frame.width(), frame.height());
    return DockedGlyph{frame, TrayIconImage::render(mark, true, side, QColor(Qt::black)),
                       QPoint((frame.width() - side) / 2, (frame.height() - side) / 2)};
}

// Returns once every event posted before the call has been handled.
bool settle()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return reached; }, 3000);
}

} // namespace

TEST(StatusItemTray, UsesItsOwnWindowWithoutATrayAndTheTrayOnceOneIsThere)
{
    if (!onX11())
        GTEST_SKIP() << "needs the test session's X display";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "another tray host is running";
    StatusItem item;
    item.setLength(22);
    item.show();
    EXPECT_EQ(item.presentation(), StatusItem::Presentation::itemWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isVisible(); }, 3000));

    TrayHost host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    item.show();
    // The tray's arrival reaches the item through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.presentation() == StatusItem::Presentation::trayIcon; }, 5000));
    EXPECT_NE(item.trayIconWindow(), nullptr);
    EXPECT_EQ(item.itemWindow(), item.trayIconWindow());
    // Embedded in the tray at the bottom of the screen (until then the rectangle is at the pointer).
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isVisible() && item.buttonScreenRect().top() > 700; }, 5000))
        << item.buttonScreenRect().top();

    // A click on the icon in the tray reaches the item.
    QSignalSpy clicks(&item, &StatusItem::clicked);
    const QPoint centre = item.buttonScreenRect().center();
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 1; }, 3000)) << centre.x() << "," << centre.y();

    // The tray goes away: the item comes back in its own window.
    host.stop();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    item.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.presentation() == StatusItem::Presentation::itemWindow; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.isVisible(); }, 3000));
}

// A tray of StatusNotifierItems says where its icon was clicked, and some say it a few dozen
// pixels off: the actions hang from the pointer that clicked, unless the pointer is far away (the
// keyboard activated the icon).
// At 200 % a tray reports its click in device pixels (Plasma's) or in its toolkit's scaled points
// (GTK's): the click is where the pointer is near either; from the keyboard, the device pixels
// taken as points.
TEST(StatusItemTray, AClickReportedInDevicePixelsOrScaledPointsIsWhereThePointerIs)
{
    const struct
    {
        const char* name;
        QPoint reported;
        QPoint reportedInPoints;
        QPoint pointer;
        QPoint clicked;
    } cases[] = {
        {"device pixels at 200 %", {1890, 12}, {945, 6}, {944, 7}, {944, 7}},
        {"scaled points at 200 %", {945, 6}, {472, 3}, {946, 8}, {946, 8}},
        {"at 100 %", {600, 790}, {600, 790}, {604, 786}, {604, 786}},
        {"MATE's panel height at x 0", {0, 26}, {0, 12}, {1122, 12}, {1122, 12}},
        {"from the keyboard", {1890, 12}, {945, 6}, {100, 400}, {945, 6}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StatusItem::clickedPoint(row.reported, row.reportedInPoints, row.pointer), row.clicked);
    }
}

TEST(StatusItemTray, TheActionsHangFromWhereTheNotifierIconWasClicked)
{
    if (!onX11())
        GTEST_SKIP() << "needs the test session's X display";
    DBusDaemon daemon;
    const QString busName = QStringLiteral("tray-activation");
    {
        StatusItem item(true, QDBusConnection::connectToBus(daemon.address(), busName));
        item.setImage(BrandCaptureIconFactory::menuBarStatusImage(13, false).image, true);
        item.show();
        FakeStatusNotifierWatcher watcher(daemon.address());
        ASSERT_TRUE(watcher.isRegistered());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return item.presentation() == StatusItem::Presentation::statusNotifierItem; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items.isEmpty(); }, 5000));
        QSignalSpy clicks(&item, &StatusItem::clicked);
        const struct
        {
            const char* name;
            QPoint pointer;
            QPoint reported;
            QPoint clicked;
        } cases[] = {
            {"reported where clicked", {600, 790}, {600, 790}, {600, 790}},
            {"reported 64 px right of the click", {600, 790}, {664, 790}, {600, 790}},
            {"reported above and left of the click", {600, 790}, {560, 770}, {600, 790}},
            {"from the keyboard, the pointer far away", {100, 100}, {600, 790}, {600, 790}},
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            QCursor::setPos(each.pointer);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == each.pointer; }, 3000));
            const qsizetype before = clicks.size();
            ASSERT_TRUE(watcher.activate(watcher.items.first(), each.reported));
            ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() > before; }, 3000));
            EXPECT_EQ(item.buttonScreenRect(), QRect(each.clicked - QPoint(8, 8), QSize(16, 16)));
        }
    }
    QDBusConnection::disconnectFromBus(busName);
}

// The application refreshes its item every few seconds: a refresh that changes nothing asks the X
// server nothing and draws nothing, while a tray that goes or comes moves the item by itself.
TEST(StatusItemTray, ARefreshThatChangesNothingCostsNothingAndTheTraysAreFollowedWithoutIt)
{
    if (!onX11())
        GTEST_SKIP() << "needs the test session's X display";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "another tray host is running";
    QImage image(26, 26, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    StatusItem item;
    item.setImage(image, true);
    item.setLength(22);
    item.setToolTip(QStringLiteral("Orrilo"));
    item.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.isVisible(); }, 3000));

    TrayHost host;
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return item.presentation() == StatusItem::Presentation::trayIcon && item.isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.buttonScreenRect().top() > 700; }, 5000));
    ASSERT_TRUE(settle());

    PaintCounter paints(item.trayIconWindow());
    const QImage same = image.copy();
    const int requests = requestsDuring([&] {
        for (int refresh = 0; refresh < 5; ++refresh) {
            item.show();
            item.setImage(same, true);
            item.setLength(22);
            item.setToolTip(QStringLiteral("Orrilo"));
            EXPECT_TRUE(item.isVisible());
        }
    });
    EXPECT_EQ(requests, 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(item.presentation(), StatusItem::Presentation::trayIcon);

    // The tray goes, and comes back: the item follows each time with no call of show().
    host.stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return item.presentation() == StatusItem::Presentation::itemWindow && item.isVisible(); }, 5000));
    TrayHost again;
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return item.presentation() == StatusItem::Presentation::trayIcon && item.isVisible()
                   && item.buttonScreenRect().top() > 700;
        },
        5000));
}

// An XEmbed tray shows its own background behind the icon: the glyph contrasts at least 3:1 with
// it, on a light tray and on a dark one, whatever the desktop's appearance says.
TEST(StatusItemTray, TheDockedIconReadsOnLightAndDarkTrays)
{
    if (!onX11())
        GTEST_SKIP() << "needs the test session's X display";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "another tray host is running";
    const BrandCaptureIconFactory::StatusImage mark = BrandCaptureIconFactory::menuBarStatusImage(13, false);
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    for (const bool darkTray : {false, true})
        for (const bool darkDesktop : {false, true}) {
            SCOPED_TRACE(std::string(darkTray ? "dark tray" : "light tray")
                         + (darkDesktop ? ", dark desktop" : ", light desktop"));
            TrayHost host;
            ASSERT_TRUE(host.start(darkTray));
            StatusItem item;
            item.setImage(mark.image, true);
            item.setDarkAppearance(darkDesktop);
            item.show();
            const std::optional<DockedGlyph> docked = dockedGlyph(item, mark.image);
            ASSERT_TRUE(docked);
            const auto& [frame, glyph, offset] = *docked;
            QImage shown;
            QColor panel;
            // The icon reads its tray's background once docked, and draws again: until the tray has
            // drawn, a busy machine may still show the icon on another background.
            const bool reads = QTest::qWaitFor(
                [&] {
                    shown = screenArea(frame);
                    panel = shown.pixelColor(0, 0);
                    return (panel.lightness() < 128) == darkTray
                           && GlyphContrast::of(shown, glyph, panel, offset) >= 3.0;
                },
                30000);
            EXPECT_TRUE(reads) << GlyphContrast::of(shown, glyph, panel, offset) << " on "
                               << panel.name().toStdString();
            EXPECT_EQ(panel.lightness() < 128, darkTray) << panel.name().toStdString();
            shown.scaled(shown.size() * 8, Qt::KeepAspectRatio, Qt::FastTransformation)
                .save(QStringLiteral(ORRILO_RENDER_DIR "/xembed-icon-%1-tray-%2-desktop.png")
                          .arg(darkTray ? QStringLiteral("dark") : QStringLiteral("light"),
                               darkDesktop ? QStringLiteral("dark") : QStringLiteral("light")));
            host.stop();
            ASSERT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
        }
}

// Reading the tray's background again wipes the icon's window for a moment: the icon is drawn
// again before the application does anything else, so the tray never shows its place empty while
// the application is busy (as it is right after the icon first shows). A read comes with every
// embedding and every change of size.
TEST(StatusItemTray, TheIconIsDrawnAgainAtOnceWhenItReadsTheTraysBackground)
{
    if (!onX11())
        GTEST_SKIP() << "needs the test session's X display";
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "another tray host is running";
    // Installed before the icon's window exists, this looks after the window's own handling: the
    // look it posts comes after whatever the window posted for the same notice.
    EmbeddedNoticeFollower follower;
    const BrandCaptureIconFactory::StatusImage mark = BrandCaptureIconFactory::menuBarStatusImage(13, false);
    TrayHost host;
    ASSERT_TRUE(host.start(true));
    StatusItem item;
    item.setImage(mark.image, true);
    item.show();
    const std::optional<DockedGlyph> docked = dockedGlyph(item, mark.image);
    ASSERT_TRUE(docked);
    const auto iconShows = [&] {
        const QImage shown = screenArea(docked->frame);
        return GlyphContrast::of(shown, docked->glyph, shown.pixelColor(0, 0), docked->offset) >= 3.0;
    };
    ASSERT_TRUE(QTest::qWaitFor(iconShows, 30000));
    ASSERT_TRUE(settle());

    OtherXClient tray;
    const auto window = xcb_window_t(item.trayIconWindow()->winId());
    follower.window = window;
    PaintCounter paints(item.trayIconWindow());
    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        std::optional<bool> shownNext;
        follower.next = [&] { shownNext = iconShows(); };
        const int before = paints.count;
        tray.sendEmbeddedNotice(window, XCB_NONE);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownNext.has_value(); }, 5000));
        EXPECT_TRUE(*shownNext);
        EXPECT_GT(paints.count, before);
    }
}
