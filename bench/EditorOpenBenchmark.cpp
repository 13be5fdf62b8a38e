// Opens a 3840 x 2160 screenshot in the editor of the real Orrilo.app, on an X server of its own,
// and measures, over five fresh processes:
// - the time from Ctrl+E on the island to the editor window's first complete paint (the
//   screenshot's pixels on the screen), and the process's resident memory then;
// - beside it, in the same run, a minimal Qt program showing the same file at 100 % in a scroll
//   area: the time from its start of reading the file (after its application was set up) and from
//   its process start to its first paint, and its resident memory then.
// - the same Ctrl+E with 50,000 hidden files named like the editor's temporaries in the screenshot's
//   folder and in Downloads (half of them the editor's own, left behind ten minutes ago, the others
//   another program's): their clean-up must not hold the window back.
// A paint is seen by reading back one pixel of the window from the X server until it shows the
// colour of a patch of the screenshot.
//
//   build/bench/editor_open_benchmark
#include "Median.h"
#include "PrivateDisplay.h"
#include "ScreenshotPicture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int runs = 5;
const QColor patchColor(203, 57, 119);
// Patches of the screenshot where each program's probe looks: the top-left part that the minimal
// program shows at 100 %, and the centre that the editor shows at the middle of its canvas.
const QRect viewerPatch(100, 100, 600, 600);
const QRect editorPatch(1620, 780, 600, 600);
const QPoint viewerProbe(300, 300);
// The middle of the canvas of a 1080 x 760 editor window: below the toolbar, between the paddings.
const QPoint editorProbe(540, 402);

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The screenshot with the patches where each program's probe looks for its first picture.
QImage patchedScreenshotPicture()
{
    QImage image = screenshotPicture();
    QPainter patches(&image);
    patches.fillRect(viewerPatch, patchColor);
    patches.fillRect(editorPatch, patchColor);
    return image;
}

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Watches the X server for top-level windows and reads their pixels back.
class ScreenWatcher
{
public:
    explicit ScreenWatcher(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~ScreenWatcher() { xcb_disconnect(m_connection); }

    // The window with that title once it has been mapped.
    std::optional<xcb_window_t> waitForMapped(const QByteArray& title, int timeoutMilliseconds)
    {
        QElapsedTimer deadline;
        deadline.start();
        while (deadline.elapsed() < timeoutMilliseconds) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                QThread::usleep(200);
                continue;
            }
            xcb_window_t window = 0;
            if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            std::free(event);
            if (window && this->title(window) == title)
                return window;
        }
        return std::nullopt;
    }

    // The monotonic clock when the window's pixel at `point` first shows the colour.
    std::optional<qint64> waitForColor(xcb_window_t window, QPoint point, const QColor& color, int timeoutMilliseconds)
    {
        QElapsedTimer deadline;
        deadline.start();
        while (deadline.elapsed() < timeoutMilliseconds) {
            const std::optional<QColor> shown = pixel(window, point);
            if (shown && std::abs(shown->red() - color.red()) <= 6 && std::abs(shown->green() - color.green()) <= 6
                && std::abs(shown->blue() - color.blue()) <= 6)
                return monotonicNanoseconds();
            QThread::usleep(250);
        }
        return std::nullopt;
    }

    QRect geometry(xcb_window_t window)
    {
        QRect frame;
        if (auto* reply = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr)) {
            frame = QRect(reply->x, reply->y, reply->width, reply->height);
            std::free(reply);
        }
        return frame;
    }

private:
    QByteArray title(xcb_window_t window)
    {
        QByteArray name;
        if (auto* reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
                nullptr)) {
            name = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
            std::free(reply);
        }
        return name;
    }

    std::optional<QColor> pixel(xcb_window_t window, QPoint point)
    {
        auto* reply = xcb_get_image_reply(m_connection,
                                          xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                        int16_t(point.x()), int16_t(point.y()), 1, 1, ~0u),
                                          nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<QColor> color;
        if (xcb_get_image_data_length(reply) >= 4) {
            const uint8_t* data = xcb_get_image_data(reply);
            color = QColor(data[2], data[1], data[0]);
        }
        std::free(reply);
        return color;
    }

    xcb_connection_t* m_connection;
};

struct Sample
{
    double milliseconds = 0;
    double fromProcessStart = 0;
    double megabytes = 0;
};

std::optional<Sample> runMinimalViewer(const PrivateDisplay& display, const QString& path)
{
    ScreenWatcher watcher(display.name());
    QProcess viewer;
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    viewer.setProcessEnvironment(environment);
    viewer.setStandardErrorFile(QProcess::nullDevice());
    const qint64 startedAt = monotonicNanoseconds();
    viewer.start(QStringLiteral(ORRILO_MINIMAL_IMAGE_VIEWER), {path});
    std::optional<Sample> sample;
    if (const auto window = watcher.waitForMapped("Minimal viewer", 20000)) {
        if (const auto paintedAt = watcher.waitForColor(*window, viewerProbe, patchColor, 20000)) {
            viewer.waitForReadyRead(1000);
            const qint64 readingAt = viewer.readLine().trimmed().toLongLong();
            sample = Sample{(*paintedAt - readingAt) / 1e6, (*paintedAt - startedAt) / 1e6,
                            residentKilobytes(viewer.processId()) / 1024.0};
        }
    }
    viewer.kill();
    viewer.waitForFinished(5000);
    return sample;
}

bool waitForText(const QString& path, const QByteArray& text, int timeoutMilliseconds)
{
    QElapsedTimer deadline;
    deadline.start();
    while (deadline.elapsed() < timeoutMilliseconds) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Empty files named as the editor names its temporaries (and as another program might name its
// own), modified eleven minutes ago: `count` in the folder, half of each kind.
bool leaveTemporaries(const QString& folder, int count)
{
    const timespec old{std::time(nullptr) - 11 * 60, 0};
    const timespec times[2] = {old, old};
    for (int index = 0; index < count; ++index) {
        const QString name = index % 2 == 0 ? QStringLiteral(".orrilo-edit-0D3E8C55-3A51-4C43-9E55-%1.png")
                                                  .arg(QString::number(index, 16).toUpper(), 12, QLatin1Char('0'))
                                            : QStringLiteral(".orrilo-edit-notes-%1.txt").arg(index);
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        ::futimens(descriptor, times);
        ::close(descriptor);
    }
    return true;
}

std::optional<Sample> runEditor(const PrivateDisplay& display, const QByteArray& png, double* idleMegabytes,
                                int temporaries = 0)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("Screenshots"));
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    QDir().mkpath(home);
    QDir().mkpath(folder);
    if (temporaries > 0) {
        QDir().mkpath(home + QStringLiteral("/Downloads"));
        if (!leaveTemporaries(folder, temporaries / 2)
            || !leaveTemporaries(home + QStringLiteral("/Downloads"), temporaries / 2))
            return std::nullopt;
    }
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
    environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), diagnostics);
    environment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("orrilo.bench"));
    environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));

    ScreenWatcher watcher(display.name());
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE), {});
    std::optional<Sample> sample;
    const QString events = diagnostics + QStringLiteral("/events.jsonl");
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png");
    auto xdotool = [&](const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(display.environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
    };
    if (app.waitForStarted() && waitForText(events, "release_test_request_check", 20000)) {
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(png);
        file.close();
        if (const auto island = watcher.waitForMapped("Island", 20000)) {
            // Keys go to the island while the pointer rests on it.
            const QPoint centre = watcher.geometry(*island).center();
            xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
            QThread::msleep(600);
            *idleMegabytes = residentKilobytes(app.processId()) / 1024.0;
            const qint64 askedAt = monotonicNanoseconds();
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")});
            if (const auto editor = watcher.waitForMapped(QStringLiteral("Edit %1").arg(name).toUtf8(), 20000)) {
                if (const auto paintedAt = watcher.waitForColor(*editor, editorProbe, patchColor, 20000)) {
                    const double elapsed = (*paintedAt - askedAt) / 1e6;
                    sample = Sample{elapsed, elapsed, residentKilobytes(app.processId()) / 1024.0};
                }
            }
        }
    }
    if (app.state() == QProcess::Running) {
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(10000))
            app.kill();
    }
    app.waitForFinished(5000);
    return sample;
}

QString summary(QList<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return QStringLiteral("none");
    const double median = values[values.size() / 2];
    return QStringLiteral("median %1, best %2, worst %3")
        .arg(median, 0, 'f', 1)
        .arg(values.first(), 0, 'f', 1)
        .arg(values.last(), 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing the screenshot needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    PrivateDisplay display(QSize(1920, 1200));
    if (display.name().isEmpty()) {
        out << "could not start Xvfb\n";
        return 1;
    }
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("screenshot.png"));
    out << "preparing a 3840 x 2160 screenshot...\n";
    out.flush();
    patchedScreenshotPicture().save(path, "PNG");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray png = file.readAll();
    out << "PNG of " << QString::number(png.size() / 1048576.0, 'f', 1) << " MB; " << runs
        << " fresh processes of each program\n";
    out.flush();

    QList<double> viewerTimes, viewerTotals, viewerMemory, editorTimes, editorMemory, editorIdle, crowdedTimes;
    for (int run = 0; run < runs; ++run) {
        if (const auto sample = runMinimalViewer(display, path)) {
            viewerTimes.append(sample->milliseconds);
            viewerTotals.append(sample->fromProcessStart);
            viewerMemory.append(sample->megabytes);
        }
        double idle = 0;
        if (const auto sample = runEditor(display, png, &idle)) {
            editorTimes.append(sample->milliseconds);
            editorMemory.append(sample->megabytes);
            editorIdle.append(idle);
        }
        double ignored = 0;
        if (const auto sample = runEditor(display, png, &ignored, 50000))
            crowdedTimes.append(sample->milliseconds);
    }
    out << "minimal Qt viewer, reading the file to first paint (ms): " << summary(viewerTimes) << "\n";
    out << "minimal Qt viewer, process start to first paint (ms):    " << summary(viewerTotals) << "\n";
    out << "minimal Qt viewer, resident memory at first paint (MB):  " << summary(viewerMemory) << "\n";
    out << "Orrilo editor, Ctrl+E to first paint (ms):               " << summary(editorTimes) << "\n";
    out << "Orrilo, resident memory with the island shown (MB):      " << summary(editorIdle) << "\n";
    out << "Orrilo, resident memory at the editor's first paint (MB): " << summary(editorMemory) << "\n";
    if (!viewerTimes.isEmpty() && !editorTimes.isEmpty())
        out << "ratio of the medians, editor / viewer reading to paint: "
            << QString::number(median(editorTimes) / median(viewerTimes), 'f', 2) << " (aim at most 1.2; memory aim "
            << "under 100 MB)\n";
    out << "Orrilo editor among 50,000 temporaries, Ctrl+E to first paint (ms): " << summary(crowdedTimes) << "\n";
    if (!editorTimes.isEmpty() && !crowdedTimes.isEmpty())
        out << "ratio of the medians, among temporaries / without: "
            << QString::number(median(crowdedTimes) / median(editorTimes), 'f', 2) << " (aim at most 1.1)\n";
    return editorTimes.size() == runs && viewerTimes.size() == runs && crowdedTimes.size() == runs ? 0 : 1;
}
