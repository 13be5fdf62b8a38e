#include "AppProcess.h"
#include "DBusDaemon.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OtherXClient.h"
#include "PrivateDisplay.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/ToolbarRow.h"
#include "WindowManager.h"

#include <QBuffer>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

const QString island = QStringLiteral("Island");

// Stands in for the desktop's file manager on a test's own bus and records what it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT

public:
    explicit FakeFileManager(const QString& busAddress);
    ~FakeFileManager() override;
    QList<QStringList> shownItems;

private:
    QDBusConnection m_connection;
};

class FileManagerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FileManagerAdaptor(FakeFileManager* manager) : QDBusAbstractAdaptor(manager), m_manager(manager) {}

public slots:
    void ShowItems(const QStringList& uris, const QString&) { m_manager->shownItems.append(uris); }
    void ShowFolders(const QStringList&, const QString&) {}
    void ShowItemProperties(const QStringList&, const QString&) {}

private:
    FakeFileManager* m_manager;
};

FakeFileManager::FakeFileManager(const QString& busAddress)
    : m_connection(
        QDBusConnection::connectToBus(busAddress, QStringLiteral("file-manager-") + QUuid::createUuid().toString()))
{
    new FileManagerAdaptor(this);
    m_connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this);
    m_connection.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FakeFileManager::~FakeFileManager() { QDBusConnection::disconnectFromBus(m_connection.name()); }

// The real bundle on an X server and a session bus of this test alone, watching its own
// screenshot folder.
struct IslandRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    std::unique_ptr<AppProcess> app = std::make_unique<AppProcess>(environment);
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));

    IslandRun() { QDir().mkpath(folder); }

    bool start()
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return false;
        app->environment = display.environment(app->environment);
        app->environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app->environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app->environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app->start();
        return app->waitUntilReady();
    }

    void restart()
    {
        app->stop(SIGTERM);
        app = std::make_unique<AppProcess>(environment);
    }

    // A new screenshot, once the app has reported it.
    QString shoot(const QString& name, QColor color = Qt::darkCyan)
    {
        const QString path = writeFile(folder + QLatin1Char('/') + name, solidPng(color));
        const bool detected =
            app->waitFor([&] { return app->eventPaths(QStringLiteral("screenshot_detected")).contains(path); });
        return detected ? path : QString();
    }

    bool waitForIsland(int timeoutMilliseconds = 10000)
    {
        return app->waitFor([&] { return display.visibleWindows(island).size() == 1; }, timeoutMilliseconds);
    }
    bool waitForNoIsland(int timeoutMilliseconds = 10000)
    {
        return app->waitFor([&] { return display.visibleWindows(island).isEmpty(); }, timeoutMilliseconds);
    }
    std::optional<QRect> islandFrame() const { return display.visibleFrame(island); }

    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool key(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }
    bool pointAt(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }
    // Presses at `from` and drags to `into`, on the drop target started for `dropped`: into it only
    // once the drag has started (the application owns the drag's selection), and the button goes up
    // only once the target has seen the drag enter.
    bool dragOut(QPoint from, QPoint into, const QString& dropped) const
    {
        OtherXClient observer(display.name());
        const auto along = [&](int step) { return from + (into - from) * step / 12; };
        if (!pointAt(from) || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}) || !pointAt(along(1))
            || !pointAt(along(2)) || !app->waitFor([&] { return observer.isOwned("XdndSelection"); }))
            return false;
        for (int step = 3; step <= 12; ++step)
            if (!pointAt(along(step)))
                return false;
        return app->waitFor([&] { return QFileInfo::exists(dropped + QStringLiteral(".entered")); })
               && xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    QString clipboardFiles() const
    {
        return QString::fromUtf8(
                   display.runRaw(QStringLiteral("xclip"),
                                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                   QStringLiteral("text/uri-list"), QStringLiteral("-o")}))
            .trimmed();
    }
};

QRect corner(int side) { return QRect(1280 - side - 12, 800 - side - 12, side, side); }

QString uri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

// Where the island at `frame` (with a selected item) shows its toolbar's control and its strip's
// cell at `index`, on the screen; the strip is scrolled to its start while all its cells fit.
QPoint toolbarControl(const QRect& frame, IslandSize size, ToolbarControlID control)
{
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
    const QRectF row = IslandRootLayout::compute(metrics, panelSide(size), true).toolbarRow.toAlignedRect();
    return (frame.topLeft() + row.topLeft() + ToolbarRow::layout(row.width(), metrics).control(control).center())
        .toPoint();
}

// The middle of the gap between the toolbar's first two zones, by which the island is dragged.
QPoint toolbarGap(const QRect& frame, IslandSize size)
{
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
    const QRectF row = IslandRootLayout::compute(metrics, panelSide(size), true).toolbarRow.toAlignedRect();
    return (frame.topLeft() + row.topLeft() + ToolbarRow::layout(row.width(), metrics).leadingGap.center()).toPoint();
}

QPoint stripCell(const QRect& frame, IslandSize size, int index)
{
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
    const QRectF strip = IslandRootLayout::compute(metrics, panelSide(size), true).thumbnailStrip.toAlignedRect();
    const ThumbnailCell::Geometry cell = ThumbnailCell::Geometry::forMetrics(metrics);
    const double x =
        ThumbnailStrip::contentInset + index * (cell.cellWidth + metrics.thumbSpacing) + cell.cellWidth / 2;
    return (frame.topLeft() + strip.topLeft() + QPointF(x, strip.height() / 2)).toPoint();
}

} // namespace

TEST(IslandEndToEnd, ANewScreenshotMapsTheIslandInTheCornerAtTheSizeOfTheSetting)
{
    IslandRun run;
    const struct
    {
        const char* size;
        int side;
    } sizes[] = {{nullptr, 232}, {"small", 266}, {"medium", 340}, {"large", 420}, {"xLarge", 500}};
    // A user past the onboarding: no window of Orrilo keeps the keyboard from the island.
    run.suite.set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    int shot = 0;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.side);
        if (size.size) {
            run.restart();
            run.suite.set(QStringLiteral("settings.islandSize"), QString::fromLatin1(size.size));
        }
        ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
        EXPECT_TRUE(run.display.visibleWindows(island).isEmpty());
        ASSERT_FALSE(
            run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.00.%1.png").arg(shot++, 2, 10, QLatin1Char('0')))
                .isEmpty());
        ASSERT_TRUE(run.waitForIsland());
        EXPECT_EQ(run.islandFrame(), corner(size.side));
        // It takes the keyboard as it shows.
        const QString window = run.display.visibleWindows(island).value(0);
        EXPECT_TRUE(run.app->waitFor(
            [&] { return run.display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}) == window; }));
    }
}

// Once the launch has settled the island is made ready, hidden: its window exists unmapped, and
// the first screenshot maps it.
TEST(IslandEndToEnd, TheIslandIsMadeReadyHiddenOnceTheLaunchSettlesAndTheFirstScreenshotShowsIt)
{
    IslandRun run;
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    ASSERT_TRUE(run.app->waitFor([&] {
        return !run.display
                    .run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Island$")})
                    .trimmed()
                    .isEmpty();
    }));
    EXPECT_TRUE(run.display.visibleWindows(island).isEmpty());
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.30.00.png")).isEmpty());
    EXPECT_TRUE(run.waitForIsland());
}

TEST(IslandEndToEnd, ATimedIslandHidesAfterItsSeconds)
{
    IslandRun run;
    run.suite.set(QStringLiteral("settings.islandDurationSeconds"), 1.0);
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    // Timed from the screenshot, which comes before the show: the island cannot go sooner than its
    // second after it, however late this test sees the map.
    QElapsedTimer sinceScreenshot;
    sinceScreenshot.start();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 11.00.00.png")).isEmpty());
    ASSERT_TRUE(run.waitForIsland());
    // It goes on its own, a second after it showed, so never within a second of the screenshot.
    ASSERT_TRUE(run.waitForNoIsland());
    EXPECT_GE(sinceScreenshot.elapsed(), 1000);
}

TEST(IslandEndToEnd, WithTheIslandOffTheLibraryStillFills)
{
    IslandRun run;
    run.suite.set(QStringLiteral("settings.islandEnabled"), false);
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 12.00.00.png")).isEmpty());
    // A request served by a later poll marks the moment the island would long have appeared.
    const QString requested =
        writeFile(run.environment.path(QStringLiteral("elsewhere/requested.png")), solidPng(Qt::darkCyan));
    writeFile(run.app->diagnosticsFolder() + QStringLiteral("/ingest-screenshot-request.txt"), requested.toUtf8());
    ASSERT_TRUE(run.app->waitFor(
        [&] { return run.app->eventPaths(QStringLiteral("screenshot_detected")).contains(requested); }));
    EXPECT_TRUE(run.display.visibleWindows(island).isEmpty());
    EXPECT_EQ(run.app->state()->screenshotCount, 2);
}

TEST(IslandEndToEnd, DraggingMovesTheIslandAndKeepsItsPositionWhileEveryShowReturnsToTheCorner)
{
    IslandRun run;
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 13.00.00.png")).isEmpty());
    ASSERT_TRUE(run.waitForIsland());
    const QRect start = corner(232);
    ASSERT_EQ(run.islandFrame(), start);

    // Grab the toolbar by a gap between its controls and drag it up and to the left.
    const QPoint grip = toolbarGap(start, IslandSize::extraSmall);
    ASSERT_TRUE(run.pointAt(grip));
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int step = 1; step <= 5; ++step) {
        ASSERT_TRUE(run.pointAt(grip - QPoint(60 * step, 40 * step)));
        QTest::qWait(50);
    }
    ASSERT_TRUE(run.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QRect moved = start.translated(-300, -200);
    ASSERT_TRUE(run.app->waitFor([&] { return run.islandFrame() == moved; })) << run.islandFrame()->x();

    ASSERT_TRUE(run.app->waitFor(
        [&] { return run.suite.dataForKey(QStringLiteral("settings.displayPositions")).has_value(); }));
    const QJsonObject positions =
        QJsonDocument::fromJson(*run.suite.dataForKey(QStringLiteral("settings.displayPositions"))).object();
    ASSERT_EQ(positions.size(), 1);
    const QJsonObject position = positions.begin().value().toObject();
    bool decimal = false;
    positions.begin().key().toUInt(&decimal);
    EXPECT_TRUE(decimal) << positions.begin().key().toStdString();
    // From the bottom-left corner of the screen, y upwards.
    EXPECT_EQ(position.value(QStringLiteral("x")).toDouble(), moved.left());
    EXPECT_EQ(position.value(QStringLiteral("y")).toDouble(), 800 - moved.bottom() - 1);

    // Hidden and shown again by the hotkey: back in the corner.
    ASSERT_TRUE(run.pointAt(QPoint(100, 100)));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(run.waitForNoIsland());
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(run.waitForIsland());
    EXPECT_EQ(run.islandFrame(), start);
}

TEST(IslandEndToEnd, TheHotkeyTogglesTheIslandFromAnywhereAndAHeldHotkeyIsReported)
{
    IslandRun run;
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    // Before any screenshot: the empty island.
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(run.waitForIsland());
    EXPECT_EQ(run.islandFrame(), corner(232));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(run.waitForNoIsland());

    // A second copy on the same display, in a session of its own (a launch in the same session
    // hands over to the first), cannot have the combination, says so, and runs on.
    DBusDaemon otherSession;
    AppProcess second(run.environment);
    second.environment = run.app->environment;
    second.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), otherSession.address());
    second.environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"),
                              run.environment.path(QStringLiteral("second")));
    second.start();
    ASSERT_TRUE(second.waitFor(
        [&] { return second.standardError().contains("Failed to register Cmd+Shift+2 island hotkey: -9878"); }));
    EXPECT_TRUE(second.isRunning());
    EXPECT_EQ(second.stop(SIGTERM), 0);

    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+2")));
    ASSERT_TRUE(run.waitForIsland());
}

TEST(IslandEndToEnd, KeysActOnTheSelectionWhileThePointerRestsOnTheIsland)
{
    IslandRun run;
    FakeFileManager fileManager(run.bus.address());
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    QStringList shots;
    for (int i = 0; i < 3; ++i) {
        shots.prepend(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 14.00.0%1.png").arg(i)));
        ASSERT_FALSE(shots.first().isEmpty());
    }
    ASSERT_TRUE(run.waitForIsland());
    ASSERT_TRUE(run.pointAt(run.islandFrame()->center()));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(island); }));

    // Right, then copy: the second newest.
    ASSERT_TRUE(run.key(QStringLiteral("Right")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+c")));
    ASSERT_TRUE(run.app->waitFor([&] { return run.clipboardFiles() == uri(shots.at(1)); }))
        << run.clipboardFiles().toStdString();
    // Shift extends the selection.
    ASSERT_TRUE(run.key(QStringLiteral("shift+Right")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+c")));
    const QString both = uri(shots.at(1)) + QStringLiteral("\r\n") + uri(shots.at(2));
    ASSERT_TRUE(run.app->waitFor([&] { return run.clipboardFiles() == both; })) << run.clipboardFiles().toStdString();

    // Reveal asks the file manager for the selected files.
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+o")));
    ASSERT_TRUE(run.app->waitFor([&] { return !fileManager.shownItems.isEmpty(); }));
    EXPECT_EQ(fileManager.shownItems.first(), (QStringList{uri(shots.at(1)), uri(shots.at(2))}));

    // Space opens the preview, Space again closes it.
    ASSERT_TRUE(run.key(QStringLiteral("Left")));
    const QString previewTitle = QFileInfo(shots.at(1)).fileName();
    ASSERT_TRUE(run.key(QStringLiteral("space")));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(previewTitle); }));
    ASSERT_TRUE(run.key(QStringLiteral("space")));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.visibleWindows(previewTitle).isEmpty(); }));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(island); }));

    // Share offers its menu at the pointer; Escape closes it.
    auto visibleOrriloWindows = [&] {
        return run.display
            .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--class"), QStringLiteral("Orrilo")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    };
    const qsizetype windowsBefore = visibleOrriloWindows();
    OtherXClient focus(run.display.name());
    focus.watchFocus(run.display.visibleWindows(island).value(0).toUInt());
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+shift+s")));
    ASSERT_TRUE(run.app->waitFor([&] { return visibleOrriloWindows() > windowsBefore; }));
    // Escape is the menu's once it has taken the keyboard.
    ASSERT_TRUE(run.app->waitFor([&] { return focus.keyboardGrabbedAway(); }));
    ASSERT_TRUE(run.key(QStringLiteral("Escape")));
    // The next key is the island's again only once the menu has gone.
    ASSERT_TRUE(run.app->waitFor([&] { return visibleOrriloWindows() == windowsBefore; }));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(island); }));

    // Delete moves the selected screenshot to the Trash; Ctrl+Z brings it back, island shown.
    const QString trashed = run.environment.dataHome() + QStringLiteral("/Trash/files/") + previewTitle;
    ASSERT_TRUE(run.key(QStringLiteral("Delete")));
    ASSERT_TRUE(run.app->waitFor([&] { return QFileInfo::exists(trashed); }));
    EXPECT_FALSE(QFileInfo::exists(shots.at(1)));
    EXPECT_TRUE(QFileInfo::exists(run.environment.dataHome() + QStringLiteral("/Trash/info/") + previewTitle
                                  + QStringLiteral(".trashinfo")));
    ASSERT_TRUE(run.app->waitFor([&] { return run.app->state()->screenshotCount == 2; }));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(run.app->waitFor([&] { return QFileInfo::exists(shots.at(1)); }));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_EQ(run.display.visibleWindows(island).size(), 1);

    // Ctrl+E opens the editor for the selected screenshot.
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+e")));
    ASSERT_TRUE(run.app->waitFor(
        [&] { return run.display.visibleWindows(QStringLiteral("Edit ") + previewTitle).size() == 1; }));
    EXPECT_EQ(run.app->stop(SIGTERM), 0);
}

// Space (the island's key while the pointer rests on it) and Escape (the preview's own) close the
// preview and give the keyboard back to the island it was opened from: without a window manager and
// under openbox and xfwm4, which answers a plain request with a window of its own choice (here the
// onboarding, which had the keyboard before the island).
TEST(IslandEndToEnd, ClosingThePreviewGivesTheKeyboardBackToTheIsland)
{
    using Program = WindowManager::Program;
    struct Case
    {
        const char* name;
        std::optional<Program> manager;
        const char* key;
    };
    const Case cases[] = {
        {"without a window manager, Space", std::nullopt, "space"},
        {"without a window manager, Escape", std::nullopt, "Escape"},
        {"under openbox, Space", Program::openbox, "space"},
        {"under openbox, Escape", Program::openbox, "Escape"},
        {"under xfwm4, Space", Program::xfwm4, "space"},
        {"under xfwm4, Escape", Program::xfwm4, "Escape"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.manager && !WindowManager::isInstalled(*testCase.manager))
            continue;
        IslandRun run;
        std::unique_ptr<WindowManager> windowManager;
        if (testCase.manager) {
            windowManager =
                std::make_unique<WindowManager>(run.display, run.environment, *testCase.manager, run.bus.address());
            ASSERT_TRUE(windowManager->isRunning()) << windowManager->describe().toStdString();
        }
        ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
        QStringList shots;
        for (int i = 0; i < 3; ++i) {
            shots.prepend(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 15.00.0%1.png").arg(i)));
            ASSERT_FALSE(shots.first().isEmpty());
        }
        ASSERT_TRUE(run.waitForIsland());
        ASSERT_TRUE(run.pointAt(run.islandFrame()->center()));
        ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(island); }));

        const QString previewTitle = QFileInfo(shots.at(0)).fileName();
        ASSERT_TRUE(run.key(QStringLiteral("space")));
        ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(previewTitle); }));
        ASSERT_TRUE(run.key(QString::fromLatin1(testCase.key)));
        ASSERT_TRUE(run.app->waitFor([&] { return run.display.visibleWindows(previewTitle).isEmpty(); }));
        ASSERT_TRUE(run.app->waitFor([&] { return run.display.holdsKeyboard(island); }, 5000))
            << run.display.describeKeyboardFocus().toStdString();

        // The island acts on the keys that follow.
        ASSERT_TRUE(run.key(QStringLiteral("Right")));
        ASSERT_TRUE(run.key(QStringLiteral("ctrl+c")));
        EXPECT_TRUE(run.app->waitFor([&] { return run.clipboardFiles() == uri(shots.at(1)); }))
            << run.clipboardFiles().toStdString();
        EXPECT_EQ(run.app->stop(SIGTERM), 0);
    }
}

TEST(IslandEndToEnd, ThePreviewShowsTheFileDragsItOutAndOpensItInTheEditor)
{
    IslandRun run;
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 15.00.00.png");
    const QString shot = run.shoot(name);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.waitForIsland());
    const QRect frame = *run.islandFrame();
    // The middle of the preview card, below the toolbar row.
    const QPoint card(frame.left() + frame.width() / 2, frame.top() + 3 + 30 + 2 + 64);

    // A click shows the file in the preview panel; Space on the island closes it again.
    ASSERT_TRUE(run.pointAt(card));
    ASSERT_TRUE(run.xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.visibleWindows(name).size() == 1; }));
    ASSERT_TRUE(run.pointAt(card));
    ASSERT_TRUE(run.key(QStringLiteral("space")));
    ASSERT_TRUE(run.app->waitFor([&] { return run.display.visibleWindows(name).isEmpty(); }));

    // Pressing and dragging takes the file out, as a file URI, to any window that takes drops.
    const QString dropped = run.environment.path(QStringLiteral("dropped.txt"));
    QProcess target;
    target.setProcessEnvironment(run.display.environment(run.app->environment));
    target.start(QStringLiteral(ORRILO_TEST_DROP_TARGET), {dropped});
    ASSERT_TRUE(
        run.app->waitFor([&] { return run.display.visibleWindows(QStringLiteral("Drop Target")).size() == 1; }));
    ASSERT_TRUE(run.dragOut(card, QPoint(240, 190), dropped));
    auto droppedURIs = [&] {
        QFile received(dropped);
        return received.open(QIODevice::ReadOnly) ? QString::fromUtf8(received.readAll()).trimmed() : QString();
    };
    EXPECT_TRUE(run.app->waitFor([&] { return !droppedURIs().isEmpty(); }));
    EXPECT_EQ(droppedURIs(), uri(shot));
    // The file is copied, never moved.
    EXPECT_TRUE(QFileInfo::exists(shot));
    target.kill();
    target.waitForFinished(5000);

    // A double click opens the editor on it.
    ASSERT_TRUE(run.pointAt(card));
    ASSERT_TRUE(run.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                             QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}));
    EXPECT_TRUE(
        run.app->waitFor([&] { return run.display.visibleWindows(QStringLiteral("Edit ") + name).size() == 1; }));
}

TEST(IslandEndToEnd, TheToolbarCopiesTheImageAndTheFileAndDeletesToTheTrashUndoably)
{
    IslandRun run;
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 16.00.00.png")).isEmpty());
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 16.00.01.png");
    const QString newest = run.shoot(name, Qt::darkMagenta);
    ASSERT_FALSE(newest.isEmpty());
    ASSERT_TRUE(run.waitForIsland());
    const QRect frame = *run.islandFrame();
    auto click = [&](QPoint point) {
        return run.pointAt(point) && run.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    };

    // Copy: the picture and the file, readable by another program.
    ASSERT_TRUE(click(toolbarControl(frame, IslandSize::extraSmall, ToolbarControlID::copy)));
    auto clipboard = [&](const QString& target) {
        return run.display.runRaw(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                            QStringLiteral("-t"), target, QStringLiteral("-o")});
    };
    ASSERT_TRUE(run.app->waitFor([&] { return run.clipboardFiles() == uri(newest); }))
        << run.clipboardFiles().toStdString();
    // The picture follows once checked.
    QByteArray targets;
    EXPECT_TRUE(run.app->waitFor([&] {
        return (targets = clipboard(QStringLiteral("TARGETS"))).contains("image/png");
    })) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/uri-list")) << targets.toStdString();
    const QImage copied = QImage::fromData(clipboard(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), QImage(newest).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(copied.pixelColor(80, 50), QColor(Qt::darkMagenta));

    // Delete: into the Trash, and back with Ctrl+Z.
    const QString trashed = run.environment.dataHome() + QStringLiteral("/Trash/files/") + name;
    ASSERT_TRUE(click(toolbarControl(frame, IslandSize::extraSmall, ToolbarControlID::trash)));
    ASSERT_TRUE(run.app->waitFor([&] { return QFileInfo::exists(trashed) && !QFileInfo::exists(newest); }));
    ASSERT_TRUE(run.app->waitFor([&] {
        const auto state = run.app->state();
        return state && state->screenshotCount == 1;
    }));
    ASSERT_TRUE(run.pointAt(frame.center()));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(run.app->waitFor([&] { return QFileInfo::exists(newest) && !QFileInfo::exists(trashed); }));
    EXPECT_EQ(run.app->stop(SIGTERM), 0);
}

TEST(IslandEndToEnd, TheStripSelectsWithClicksAndModifiersDragsTheSelectionOutAndCloseHides)
{
    IslandRun run;
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    ASSERT_TRUE(run.start()) << run.app->standardError().toStdString();
    // Newest first, as the strip shows them.
    QStringList shots;
    for (int i = 0; i < 3; ++i) {
        shots.prepend(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 17.00.0%1.png").arg(i)));
        ASSERT_FALSE(shots.first().isEmpty());
    }
    ASSERT_TRUE(run.waitForIsland());
    const QRect frame = *run.islandFrame();
    const IslandSize size = IslandSize::extraSmall;
    auto click = [&](QPoint point, const QString& modifiers = {}) {
        if (!run.pointAt(point))
            return false;
        if (!modifiers.isEmpty() && !run.xdotool({QStringLiteral("keydown"), modifiers}))
            return false;
        const bool clicked = run.xdotool({QStringLiteral("click"), QStringLiteral("1")});
        return (modifiers.isEmpty() || run.xdotool({QStringLiteral("keyup"), modifiers})) && clicked;
    };
    auto copies = [&](const QString& expected) {
        return click(toolbarControl(frame, size, ToolbarControlID::copy))
               && run.app->waitFor([&] { return run.clipboardFiles() == expected; });
    };

    // A plain click selects the oldest alone.
    ASSERT_TRUE(click(stripCell(frame, size, 2)));
    ASSERT_TRUE(run.app->waitFor([&] {
        const auto state = run.app->state();
        return state && state->selectedScreenshotPath == shots.at(2);
    }));
    // Ctrl adds the newest; the toolbar copies both, in the library's order.
    ASSERT_TRUE(click(stripCell(frame, size, 0), QStringLiteral("ctrl")));
    EXPECT_TRUE(copies(uri(shots.at(0)) + QStringLiteral("\r\n") + uri(shots.at(2))))
        << run.clipboardFiles().toStdString();
    // Shift extends from the anchor, the newest, to the middle one.
    ASSERT_TRUE(click(stripCell(frame, size, 1), QStringLiteral("shift")));
    EXPECT_TRUE(copies(uri(shots.at(0)) + QStringLiteral("\r\n") + uri(shots.at(1))))
        << run.clipboardFiles().toStdString();

    // Dragging a selected cell takes the whole selection out, led by that cell's file.
    const QString dropped = run.environment.path(QStringLiteral("dropped.txt"));
    QProcess target;
    target.setProcessEnvironment(run.display.environment(run.app->environment));
    target.start(QStringLiteral(ORRILO_TEST_DROP_TARGET), {dropped});
    ASSERT_TRUE(
        run.app->waitFor([&] { return run.display.visibleWindows(QStringLiteral("Drop Target")).size() == 1; }));
    ASSERT_TRUE(run.dragOut(stripCell(frame, size, 1), QPoint(240, 190), dropped));
    auto droppedURIs = [&] {
        QFile received(dropped);
        return received.open(QIODevice::ReadOnly) ? QString::fromUtf8(received.readAll()).trimmed() : QString();
    };
    EXPECT_TRUE(run.app->waitFor([&] { return !droppedURIs().isEmpty(); }));
    EXPECT_EQ(droppedURIs(), uri(shots.at(1)) + QLatin1Char('\n') + uri(shots.at(0)));
    target.kill();
    target.waitForFinished(5000);

    // The close control hides the island.
    ASSERT_TRUE(click(toolbarControl(frame, size, ToolbarControlID::close)));
    EXPECT_TRUE(run.waitForNoIsland());
    EXPECT_EQ(run.app->stop(SIGTERM), 0);
}

#include "IslandTests.moc"
