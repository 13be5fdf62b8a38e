/*
 * Starts a private X server and lets tests inspect it through the usual X tools. Either Xvfb with
 * one screen of the given size, or Xorg with the dummy driver, whose outputs xrandr sets to the
 * given monitors, laid out left to right. Each constructor ends by reading the display number the
 * server prints, and an empty m_name marks a display that failed, which failure() then explains.
 * Every query runs a tool (xdotool, xprop, xwininfo, xrandr) with environment() pointing it at
 * this display, and parses its text output into window ids and rectangles.
 */
#include "PrivateDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace {

// The dummy driver has sixteen outputs, the first one connected; a framebuffer of this much video
// memory (in KiB) holds four monitors of 1920x1200.
const char* const dummyConfiguration = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 40000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
EndSection
)";

} // namespace

// "-displayfd 1" makes the server write its display number to its own standard output, which
// readDisplayName() reads; a size of 1920x1200 becomes the screen "1920x1200x24".
PrivateDisplay::PrivateDisplay(QSize size)
{
    // Standard error goes to a file so that failure() can quote its end.
    m_server.setStandardErrorFile(serverOutput());
    // No reset when the last client leaves: the probes of a test (xprop, xdotool) come and go while
    // a window manager or the app connects, and a resetting server drops a connection it has just
    // accepted.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-noreset"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    readDisplayName();
}

// Any failure below returns with m_name empty.
PrivateDisplay::PrivateDisplay(const QList<QSize>& monitors)
{
    const QString configuration = m_folder.filePath(QStringLiteral("xorg.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly) || file.write(dummyConfiguration) < 0 || !file.flush())
        return;
    file.close();
    m_server.setStandardErrorFile(serverOutput());
    m_server.start(QStringLiteral("Xorg"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-config"), configuration,
                    QStringLiteral("-logfile"), m_folder.filePath(QStringLiteral("xorg.log")),
                    QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-novtswitch"), QStringLiteral("-sharevts")});
    readDisplayName();
    if (m_name.isEmpty())
        return;
    // The outputs after the first are connected once they have a mode.
    QStringList layout;
    int x = 0;
    // Each monitor's mode and position are gathered into one xrandr layout. For monitors 1280x800
    // and 1920x1200, the first output gets 1280x800 at 0x0 and the second gets 1920x1200 at
    // 1280x0.
    for (int i = 0; i < monitors.size(); ++i) {
        const QString mode = QStringLiteral("%1x%2").arg(monitors.at(i).width()).arg(monitors.at(i).height());
        int exitCode = -1;
        // The first output is connected from the start and already offers modes, so only later
        // outputs need --addmode; exitCode stays -1 for it and is not checked.
        if (i > 0)
            run(QStringLiteral("xrandr"), {QStringLiteral("--addmode"), outputName(i), mode}, &exitCode);
        if (i > 0 && exitCode != 0) {
            m_name.clear();
            return;
        }
        layout << QStringLiteral("--output") << outputName(i) << QStringLiteral("--mode") << mode
               << QStringLiteral("--pos") << QStringLiteral("%1x0").arg(x);
        x += monitors.at(i).width();
    }
    int exitCode = -1;
    // All modes and positions are applied by a single xrandr call.
    run(QStringLiteral("xrandr"), layout, &exitCode);
    // The driver reports an output connected only once it was probed, as a plugged-in monitor is.
    if (exitCode == 0)
        run(QStringLiteral("xrandr"), {}, &exitCode);
    // A failed layout or probe leaves no usable display, so the name is dropped.
    if (exitCode != 0)
        m_name.clear();
}

bool PrivateDisplay::canRunXorg()
{
    // Only the superuser may give Xorg a configuration file of its own.
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("Xorg")).isEmpty()
           && QFile::exists(QStringLiteral("/usr/lib/xorg/modules/drivers/dummy_drv.so"));
}

// The optional '*' marks the primary monitor, and the millimetre sizes after each slash are
// ignored. The sample line gives QRect(1280, 0, 1280, 800); an output missing from the list gives
// nothing.
std::optional<QRect> PrivateDisplay::monitor(const QString& output) const
{
    // " 1: +DUMMY1 1280/339x800/212+1280+0  DUMMY1"
    const QRegularExpression line(QStringLiteral("^\\s*\\d+: \\+\\*?%1 (\\d+)/\\d+x(\\d+)/\\d+\\+(\\d+)\\+(\\d+)")
                                      .arg(QRegularExpression::escape(output)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}));
    if (!match.hasMatch())
        return std::nullopt;
    return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
                 match.captured(2).toInt());
}

void PrivateDisplay::readDisplayName()
{
    // The server writes its display number to standard output once it accepts clients. It may take
    // many seconds on a busy machine (it compiles its keymap with another program): only a hang
    // outlasts this.
    QDeadlineTimer deadline(60000);
    // A display number may arrive in parts, so waiting goes on until a whole line is there; when
    // the deadline runs out, m_name stays empty.
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(int(deadline.remainingTime())))
            return;
    }
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (!number.isEmpty())
        m_name = QLatin1Char(':') + number;
}

QString PrivateDisplay::failure() const
{
    // Three cases: the server runs but printed no number, it never started, or it exited.
    QString text = m_server.state() == QProcess::Running ? QStringLiteral("the X server runs but named no display")
                   : m_server.error() == QProcess::FailedToStart
                       ? QStringLiteral("the X server did not start: ") + m_server.errorString()
                       : QStringLiteral("the X server ended (status %1)").arg(m_server.exitCode());
    QFile output(serverOutput());
    if (!output.open(QIODevice::ReadOnly))
        return text;
    // Only the last 2000 bytes are quoted, enough for the server's final complaint.
    output.seek(std::max<qint64>(0, output.size() - 2000));
    const QString written = QString::fromLocal8Bit(output.readAll()).trimmed();
    return text + (written.isEmpty() ? QStringLiteral("; it wrote nothing") : QStringLiteral("; it wrote: ") + written);
}

// Stops the server politely first, and kills it if it has not ended after 5 s.
PrivateDisplay::~PrivateDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(5000);
}

QProcessEnvironment PrivateDisplay::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_name);
    // Removed so that tools and toolkits started with this environment choose the X display
    // instead of a Wayland one.
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

QByteArray PrivateDisplay::runRaw(const QString& program, const QStringList& arguments) const
{
    // Unlike run(), the output is neither decoded nor trimmed, and the exit status is not
    // reported.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

QString PrivateDisplay::run(const QString& program, const QStringList& arguments, int* exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    const bool finished = process.waitForFinished(10000);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList PrivateDisplay::visibleWindows(const QString& title) const
{
    // The title is escaped and anchored because xdotool treats --name as a pattern; without this,
    // "Editor" would also match "Editor 2". The ids come out in decimal, one per line.
    const QString found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString PrivateDisplay::keyboardFocus() const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

QString PrivateDisplay::windowUnderPointer() const
{
    // "--shell" prints KEY=value lines, and the WINDOW line holds the decimal id under the
    // pointer.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^WINDOW=(\\d+)$"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")}));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString PrivateDisplay::rootWindow() const
{
    // "-int" makes xwininfo print the id in decimal, the same form xdotool uses, so the ids can be
    // compared as strings.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Window id: (\\d+)"))
            .match(run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-int")}));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString PrivateDisplay::describeKeyboardFocus() const
{
    // Gives an id followed by its quoted title, for messages.
    const auto named = [this](const QString& window) {
        return window + QStringLiteral(" \"")
               + run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}) + QStringLiteral("\"");
    };
    QString description = named(keyboardFocus());
    // Where a window manager runs, the window it knows as active, which its own keys act on.
    const QString active = activeWindow();
    if (!active.isEmpty())
        description += QStringLiteral("; the manager's active window: ") + named(active);
    return description;
}

std::optional<QRect> PrivateDisplay::frame(const QString& window) const
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    auto number = [&info](const char* label) -> std::optional<int> {
        // The sign is allowed because a window partly off screen has a negative absolute position.
        const QRegularExpression pattern(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        const QRegularExpressionMatch match = pattern.match(info);
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

std::optional<QRect> PrivateDisplay::decoratedFrame(const QString& window) const
{
    // The window's own area is grown by the frame extents, as adjusted(-left, -top, right,
    // bottom). For a client at 100,100 of 800x600 with extents 1, 1, 21, 1 this gives 99,79 of
    // 802x622. Without the property, the undecorated area is returned.
    const std::optional<QRect> client = frame(window);
    if (!client)
        return std::nullopt;
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 21, 1": left, right, top, bottom.
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!extents.hasMatch())
        return client;
    return client->adjusted(-extents.captured(1).toInt(), -extents.captured(3).toInt(), extents.captured(2).toInt(),
                            extents.captured(4).toInt());
}

QString PrivateDisplay::visibleWindow(const QString& title) const
{
    const QStringList windows = visibleWindows(title);
    // Empty when no window or several windows carry the title, so callers never act on an
    // ambiguous match.
    return windows.size() == 1 ? windows.first() : QString();
}

std::optional<QRect> PrivateDisplay::workArea() const
{
    // The text after '=' is split on commas; the first four values are x, y, width and height of
    // the first desktop's work area.
    const QStringList values = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
                                   .section(QLatin1Char('='), 1)
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (values.size() < 4)
        return std::nullopt;
    return QRect(values.at(0).trimmed().toInt(), values.at(1).trimmed().toInt(), values.at(2).trimmed().toInt(),
                 values.at(3).trimmed().toInt());
}

std::optional<QRect> PrivateDisplay::visibleFrame(const QString& title) const
{
    const QString window = visibleWindow(title);
    if (window.isEmpty())
        return std::nullopt;
    return frame(window);
}

bool PrivateDisplay::holdsKeyboard(const QString& title) const
{
    const QString focused = keyboardFocus();
    // The focused window counts only when it is one of the visible windows with this exact title;
    // an empty focus answer is never a match.
    return !focused.isEmpty() && visibleWindows(title).contains(focused);
}

QString PrivateDisplay::activeWindow() const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
}

bool PrivateDisplay::isActiveForManager(const QString& title) const
{
    const QString active = activeWindow();
    // Same test as holdsKeyboard(), but against the window manager's active window instead of the
    // X keyboard focus.
    return !active.isEmpty() && visibleWindows(title).contains(active);
}
