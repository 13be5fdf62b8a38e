// Opens and closes the editor of the real Orrilo.app on a 3840 x 2160 screenshot five times, on an
// X server of its own, and prints the process's resident memory per cycle against its baseline:
// the resident size 3 s after the island hid itself, before the editor was first opened. Each
// cycle shows the island (Ctrl+Shift+2), opens the editor from it (Ctrl+E), lets the editor settle,
// closes it as a window manager would (WM_DELETE_WINDOW), waits for the island to hide and then
// 3 s more before reading the resident size.
//
//   build/bench/editor_memory_benchmark [path to the orrilo executable]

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
#include <cstring>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr int cycles = 5;
constexpr int settleMilliseconds = 3000;

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Follows top-level windows being mapped and unmapped, asleep until the X server says something.
class WindowWatcher
{
public:
    explicit WindowWatcher(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
        xcb_flush(m_connection);
    }
    ~WindowWatcher() { xcb_disconnect(m_connection); }

    // The window with that title once it has been mapped (or unmapped).
    std::optional<xcb_window_t> waitFor(bool mapped, const QByteArray& title, int timeoutMilliseconds)
    {
        QElapsedTimer deadline;
        deadline.start();
        while (deadline.elapsed() < timeoutMilliseconds) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&descriptor, 1, int(std::max<qint64>(1, timeoutMilliseconds - deadline.elapsed())));
                continue;
            }
            const quint8 type = event->response_type & ~0x80;
            xcb_window_t window = 0;
            if (type == XCB_MAP_NOTIFY && mapped)
                window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            if (type == XCB_UNMAP_NOTIFY && !mapped)
                window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            std::free(event);
            if (window && this->title(window) == title)
                return window;
        }
        return std::nullopt;
    }

    // Asks the window to close, as a window manager's close button does.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = m_protocols;
        message.data.data32[0] = m_deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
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
    xcb_atom_t atom(const char* name)
    {
        xcb_atom_t value = XCB_ATOM_NONE;
        if (auto* reply = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr)) {
            value = reply->atom;
            std::free(reply);
        }
        return value;
    }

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

    xcb_connection_t* m_connection;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
};

bool waitForText(const QString& path, const QByteArray& text, int timeoutMilliseconds)
{
    QElapsedTimer deadline;
    deadline.start();
    while (deadline.elapsed() < timeoutMilliseconds) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
        // Once, at launch: a coarse look is enough.
        QThread::msleep(50);
    }
    return false;
}

QString megabytes(double value) { return QString::number(value, 'f', 1) + QStringLiteral(" MB"); }

} // namespace

int main(int argc, char** argv)
{
    // Drawing the screenshot needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString executable = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ORRILO_BUNDLE_EXECUTABLE);
    QTextStream out(stdout);
    PrivateDisplay display(QSize(1920, 1200));
    if (display.name().isEmpty()) {
        out << "could not start Xvfb\n";
        return 1;
    }
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = root.filePath(QStringLiteral("Screenshots"));
    const QString diagnostics = root.filePath(QStringLiteral("diagnostics"));
    QDir().mkpath(home);
    QDir().mkpath(folder);
    const QString defaults = home + QStringLiteral("/.config/Orrilo/Preferences");
    QDir().mkpath(defaults);
    // The island hides itself one second after it appeared.
    QFile suite(defaults + QStringLiteral("/orrilo.bench.plist"));
    suite.open(QIODevice::WriteOnly);
    suite.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                "\t<key>settings.islandDurationSeconds</key>\n\t<real>1</real>\n</dict>\n</plist>\n");
    suite.close();
    out << "preparing a 3840 x 2160 screenshot...\n";
    out.flush();
    const QImage picture = screenshotPicture();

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

    WindowWatcher watcher(display.name());
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(executable, {});
    auto finish = [&](int status) {
        if (app.state() == QProcess::Running) {
            ::kill(pid_t(app.processId()), SIGTERM);
            if (!app.waitForFinished(10000))
                app.kill();
        }
        return status;
    };
    if (!app.waitForStarted()
        || !waitForText(diagnostics + QStringLiteral("/events.jsonl"), "release_test_request_check", 20000)) {
        out << "could not start " << executable << "\n";
        return finish(1);
    }
    const qint64 pid = app.processId();
    auto xdotool = [&](const QStringList& arguments) { display.run(QStringLiteral("xdotool"), arguments); };
    // The pointer rests away from where the island shows, so that it hides on time.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("600")});

    const QString name = QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png");
    picture.save(folder + QLatin1Char('/') + name, "PNG");
    if (!watcher.waitFor(true, "Island", 20000) || !watcher.waitFor(false, "Island", 20000)) {
        out << "the island did not show and hide for the new screenshot\n";
        return finish(1);
    }
    QThread::msleep(settleMilliseconds);
    const double baseline = residentMegabytes(pid);
    out << "baseline, 3 s after the island hid: " << megabytes(baseline) << "\n";
    out.flush();

    const QByteArray editorTitle = QStringLiteral("Edit %1").arg(name).toUtf8();
    QList<double> differences;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+2")});
        const auto island = watcher.waitFor(true, "Island", 10000);
        if (!island) {
            out << "the island did not show at cycle " << cycle << "\n";
            return finish(1);
        }
        // Keys go to the island while the pointer rests on it.
        const QPoint centre = watcher.geometry(*island).center();
        xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        QThread::msleep(600);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")});
        const auto editor = watcher.waitFor(true, editorTitle, 20000);
        if (!editor) {
            out << "the editor did not open at cycle " << cycle << "\n";
            return finish(1);
        }
        xdotool({QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("10")});
        // Its picture decoded and drawn.
        QThread::msleep(1500);
        const double open = residentMegabytes(pid);
        watcher.close(*editor);
        if (!watcher.waitFor(false, editorTitle, 10000)) {
            out << "the editor did not close at cycle " << cycle << "\n";
            return finish(1);
        }
        // The island, if the editor left it up, hides on its own; the next look at the memory comes
        // as long after that as the baseline's did.
        watcher.waitFor(false, "Island", 3000);
        QThread::msleep(settleMilliseconds);
        const double after = residentMegabytes(pid);
        differences.append(after - baseline);
        out << "cycle " << cycle << ": editor open " << megabytes(open) << ", after closing " << megabytes(after)
            << ", " << (after >= baseline ? "+" : "") << megabytes(after - baseline) << " over the baseline\n";
        out.flush();
    }
    const double worst = *std::max_element(differences.cbegin(), differences.cend());
    out << "worst cycle: " << (worst >= 0 ? "+" : "") << megabytes(worst)
        << " over the baseline (aim: at most +8.0 MB)\n";
    return finish(0);
}
