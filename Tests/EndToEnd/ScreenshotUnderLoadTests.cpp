#include "AppProcess.h"
#include "DBusDaemon.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "ProgramRun.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/Strip/ThumbnailStrip.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

const QString island = QStringLiteral("Island");

// A window of one colour over the whole screen, under every window mapped after it, so that each
// screenshot shows that colour in its middle; and the screen's pixels, read straight from the server.
class Backdrop
{
public:
    explicit Backdrop(const QString& display) : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {m_screen->black_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, m_screen->width_in_pixels,
                          m_screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        sync();
    }
    ~Backdrop() { xcb_disconnect(m_connection); }

    bool isValid() const { return m_screen != nullptr; }

    void fill(QColor color)
    {
        const uint32_t pixel = uint32_t(color.red()) << 16 | uint32_t(color.green()) << 8 | uint32_t(color.blue());
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
        sync();
    }

    // What the screen shows at `point` (a 24-bit true-colour screen).
    QColor pixel(QPoint point)
    {
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root,
                                              int16_t(point.x()), int16_t(point.y()), 1, 1, ~0u),
                                nullptr);
        if (!reply)
            return {};
        QColor color;
        if (xcb_get_image_data_length(reply) >= 4) {
            const uint8_t* data = xcb_get_image_data(reply);
            color = QColor(data[2], data[1], data[0]);
        }
        free(reply);
        return color;
    }

private:
    void sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = XCB_NONE;
};

// When each file in a folder was closed after writing, as inotify tells it the moment it happens.
class CloseTimes
{
public:
    explicit CloseTimes(const QString& folder)
    {
        m_clock.start();
        m_descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_descriptor < 0
            || ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE) < 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~CloseTimes()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    bool isValid() const { return m_thread.joinable(); }
    qint64 now() const { return m_clock.elapsed(); }
    // The names closed so far, with the time of their last close on now()'s clock.
    QHash<QString, qint64> closed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_closed;
    }

private:
    void run()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        while (!m_stopping) {
            pollfd ready{m_descriptor, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            const ssize_t count = ::read(m_descriptor, buffer, sizeof buffer);
            const qint64 at = m_clock.elapsed();
            for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->len > 0) {
                    QMutexLocker lock(&m_mutex);
                    m_closed.insert(QFile::decodeName(event->name), at);
                }
                offset += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            }
        }
    }

    QElapsedTimer m_clock;
    int m_descriptor = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
    mutable QMutex m_mutex;
    QHash<QString, qint64> m_closed;
};

// A loop that takes all it can of one processor, until it goes.
class BusyLoop
{
public:
    explicit BusyLoop(int processor)
    {
        m_process.start(QStringLiteral("taskset"),
                        {QStringLiteral("-c"), QString::number(processor), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("while :; do :; done")});
        m_process.waitForStarted(10000);
    }
    ~BusyLoop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

// Three of the processors this test may use: Orrilo's, the screenshot tool's and the test's own.
std::optional<std::array<int, 3>> threeProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::nullopt;
    std::vector<int> found;
    for (int processor = 0; processor < CPU_SETSIZE && found.size() < 3; ++processor)
        if (CPU_ISSET(processor, &allowed))
            found.push_back(processor);
    if (found.size() < 3)
        return std::nullopt;
    return std::array<int, 3>{found[0], found[1], found[2]};
}

// Runs `start` with the calling thread pinned to one processor, so the process it starts (and every
// thread of that process) runs there; the thread's own processors are given back after.
template <typename Start>
bool startPinned(int processor, Start start)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    if (::sched_getaffinity(0, sizeof before, &before) != 0)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0)
        return false;
    start();
    return ::sched_setaffinity(0, sizeof before, &before) == 0;
}

bool near(const QColor& seen, const QColor& expected)
{
    constexpr int tolerance = 24;
    return std::abs(seen.red() - expected.red()) <= tolerance && std::abs(seen.green() - expected.green()) <= tolerance
           && std::abs(seen.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor& color) { return color.isValid() ? color.name() : QStringLiteral("nothing"); }

// The centre of the island's preview and of its strip's cells, for the island at `frame` at its
// default size, the strip scrolled to its start.
struct IslandPoints
{
    QPoint preview;
    QList<QPoint> cells;

    static IslandPoints at(const QRect& frame)
    {
        const IslandSize size = SettingsTable::islandSize.defaultValue();
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        const IslandRootLayout layout = IslandRootLayout::compute(metrics, panelSide(size), true);
        const ThumbnailCell::Geometry cell = ThumbnailCell::Geometry::forMetrics(metrics);
        IslandPoints points;
        points.preview = (frame.topLeft() + layout.preview.center()).toPoint();
        const QRectF strip = layout.thumbnailStrip;
        for (int index = 0;; ++index) {
            const double left = ThumbnailStrip::contentInset + index * (cell.cellWidth + metrics.thumbSpacing);
            if (left + cell.cellWidth > strip.width())
                break;
            points.cells.append(
                (frame.topLeft() + strip.topLeft() + QPointF(left + cell.cellWidth / 2, strip.height() / 2)).toPoint());
        }
        return points;
    }
};

} // namespace

// gnome-screenshot on a loaded machine, seen by the real bundle watching where a GNOME user's
// screenshots go: with a busy loop on Orrilo's processor and another on the tool's, each of 20
// screenshots shows in the island's preview and in the strip's first cell within a second of the
// tool closing its file, and the strip's other cells go on showing the earlier screenshots.
TEST(ScreenshotsUnderLoad, EveryGnomeScreenshotShowsItsPictureWithinASecondOfItsFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-screenshot")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty())
        FAIL() << "gnome-screenshot or taskset is missing: scripts/install-deps --tests installs them";
    const auto processors = threeProcessors();
    if (!processors)
        GTEST_SKIP() << "fewer than three processors";
    const auto [appProcessor, toolProcessor, testProcessor] = *processors;

    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AppProcess app(environment);
    ASSERT_FALSE(display.name().isEmpty());
    ASSERT_FALSE(bus.address().isEmpty());
    Backdrop backdrop(display.name());
    ASSERT_TRUE(backdrop.isValid());

    QProcessEnvironment session = display.environment(app.environment);
    session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    session.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramRun folders = runProgram(QStringLiteral("xdg-user-dirs-update"), {}, session);
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    ASSERT_TRUE(folders.exitCode == 0 && QFileInfo(pictures).isDir()) << folders.standardError.toStdString();
    // The tool's first run on a new bus starts the desktop portal, which waits long for a secret
    // service this test session does not give it; later runs find it up.
    const ProgramRun warmUp = runProgram(QStringLiteral("gnome-screenshot"), {}, session, 60000);
    ASSERT_EQ(warmUp.exitCode, 0) << warmUp.standardError.toStdString();
    CloseTimes closeTimes(pictures);
    ASSERT_TRUE(closeTimes.isValid());

    // A returning user: the onboarding window would stand in the middle of every screenshot.
    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
    app.environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    ASSERT_TRUE(startPinned(appProcessor, [&] { app.start(); }));
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40")});

    // The test's own work (reading pixels, timing closes) keeps a processor of its own.
    cpu_set_t own;
    CPU_ZERO(&own);
    CPU_SET(testProcessor, &own);
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    ASSERT_EQ(::sched_setaffinity(0, sizeof own, &own), 0);
    BusyLoop appLoad(appProcessor);
    BusyLoop toolLoad(toolProcessor);
    ASSERT_TRUE(appLoad.isRunning() && toolLoad.isRunning());

    constexpr int shots = 20;
    QList<QColor> colors;
    std::optional<IslandPoints> points;
    for (int shot = 0; shot < shots; ++shot) {
        SCOPED_TRACE(shot);
        const QColor color = QColor::fromHsv(shot * 360 / shots, 255, 230);
        colors.prepend(color);
        backdrop.fill(color);
        const QHash<QString, qint64> closedBefore = closeTimes.closed();

        QProcess tool;
        tool.setProcessEnvironment(session);
        tool.setWorkingDirectory(environment.home());
        tool.start(QStringLiteral("taskset"),
                   {QStringLiteral("-c"), QString::number(toolProcessor), QStringLiteral("gnome-screenshot")});
        ASSERT_TRUE(tool.waitForStarted(10000));

        // The file the tool closes for this shot, and when.
        QString name;
        qint64 closedAt = -1;
        qint64 previewAt = -1;
        qint64 firstCellAt = -1;
        QColor seen;
        QTest::qWaitFor(
            [&] {
                if (name.isEmpty()) {
                    const QHash<QString, qint64> closed = closeTimes.closed();
                    for (auto it = closed.cbegin(); it != closed.cend(); ++it) {
                        if (it.key().endsWith(QStringLiteral(".png"))
                            && closedBefore.value(it.key(), -1) != it.value()) {
                            name = it.key();
                            closedAt = it.value();
                        }
                    }
                }
                if (!points) {
                    const std::optional<QRect> frame = display.visibleFrame(island);
                    if (!frame)
                        return false;
                    points = IslandPoints::at(*frame);
                }
                const qint64 now = closeTimes.now();
                seen = backdrop.pixel(points->preview);
                if (previewAt < 0 && near(seen, color))
                    previewAt = now;
                if (firstCellAt < 0 && !points->cells.isEmpty() && near(backdrop.pixel(points->cells.first()), color))
                    firstCellAt = now;
                return closedAt >= 0 && previewAt >= 0 && firstCellAt >= 0;
            },
            20000);
        ASSERT_FALSE(name.isEmpty()) << "gnome-screenshot wrote no file";
        ASSERT_TRUE(points) << "no island";
        ASSERT_GE(previewAt, 0) << "the preview shows " << describe(seen).toStdString() << " instead of "
                                << color.name().toStdString();
        ASSERT_GE(firstCellAt, 0) << "the strip's first cell never showed the picture";
        EXPECT_LE(previewAt - closedAt, 1000) << name.toStdString();
        EXPECT_LE(firstCellAt - closedAt, 1000) << name.toStdString();
        // The earlier screenshots stay in their cells, none of them grey.
        for (int cell = 1; cell < points->cells.size() && cell < colors.size(); ++cell) {
            const QColor shown = backdrop.pixel(points->cells[cell]);
            EXPECT_TRUE(near(shown, colors[cell])) << "cell " << cell << " shows " << describe(shown).toStdString()
                                                   << " instead of " << colors[cell].name().toStdString();
        }
        ASSERT_TRUE(tool.state() == QProcess::NotRunning || tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    ::sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(app.eventPaths(QStringLiteral("screenshot_detected")).size(), shots);
    EXPECT_EQ(app.stop(SIGTERM), 0);
}
