/*
 * Sets up one end-to-end run and drives it. The constructor writes the user's dconf database and
 * configuration files before the desktop session is built, so they are in place when it starts.
 * Tests then check that the session is up and start the application inside it. They act on the
 * private display through xdotool and confirm detection by polling the application's
 * "screenshot_detected" event paths and counting visible Island windows. Failures come back as
 * gtest assertion results carrying the session's description or the tail of the application's
 * standard error.
 */
#include "DesktopSessionRun.h"

#include "DconfFixture.h"
#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace {

// Writes each entry to configHome joined with its relative name, making parent folders first. It
// returns false at the first file that cannot be made, opened or fully written, leaving later
// files unwritten; an empty hash gives true.
bool writeConfigFiles(const QString& configHome, const QHash<QString, QByteArray>& files)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        QFile out(configHome + QLatin1Char('/') + file.key());
        if (!QDir().mkpath(QFileInfo(out).absolutePath()) || !out.open(QIODevice::WriteOnly)
            || out.write(file.value()) != file.value().size())
            return false;
    }
    return true;
}

} // namespace

// Members are built in declaration order, so settingsWritten runs after environment, display and
// bus and before session. Empty settings skip dconf, and a failed dconf write short-circuits so
// the config files are skipped.
DesktopSessionRun::DesktopSessionRun(DesktopSession::Desktop desktop, QSize screen, const QByteArray& settings,
                                     const QHash<QString, QByteArray>& configFiles)
    : display(screen), bus(DesktopSession::busServices(desktop)),
      settingsWritten(
          (settings.isEmpty() || writeDconfDatabase(environment.configHome() + QStringLiteral("/dconf/user"), settings))
          && writeConfigFiles(environment.configHome(), configFiles)),
      session(desktop, display, environment, bus.address())
{
}

::testing::AssertionResult DesktopSessionRun::sessionIsUp() const
{
    // Settings are checked first, so a failed write is reported even when the session is down as
    // well.
    if (!settingsWritten)
        return ::testing::AssertionFailure() << "the user's settings were not written";
    if (!session.isRunning())
        return ::testing::AssertionFailure() << session.describe().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSessionRun::startApp(const QStringList& arguments)
{
    if (!session.isRunning())
        return ::testing::AssertionFailure() << session.describe().toStdString();
    // The application gets the session's variables layered on its own environment, the session's
    // bus address and the desktop's current-desktop value, all before it starts.
    app.useDesktopSession(session.environmentFor(app.environment), bus.address(),
                          DesktopSession::currentDesktop(session.desktop()));
    app.start(arguments);
    if (!app.waitUntilReady())
        return ::testing::AssertionFailure() << "the application did not get ready; it wrote:\n"
                                             << app.standardError().right(4000).toStdString();
    return ::testing::AssertionSuccess();
}

std::optional<QRect> DesktopSessionRun::trayIcon() const
{
    // An XEmbed tray is searched by the icon window's title; any other tray kind by the
    // StatusNotifierItem Id.
    if (DesktopSession::tray(session.desktop()) == DesktopSession::Tray::xembed)
        return session.dockedIconFrame(iconTitle);
    return session.notifierItemFrame(itemId);
}

void DesktopSessionRun::asReturningUser() const
{
    UserDefaults suite = *UserDefaults::suite(app.defaultsSuite());
    suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    suite.set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
}

QProcess& DesktopSessionRun::startProgram(const QString& program, const QStringList& arguments)
{
    // A std::list keeps each QProcess at a fixed address as more are added, so the returned
    // reference stays valid for the life of the run.
    QProcess& process = m_programs.emplace_back();
    process.setProcessEnvironment(session.environment());
    process.setWorkingDirectory(home);
    process.start(program, arguments);
    // The outcome of the 10-second wait is not checked; the caller sees it through the returned
    // process.
    process.waitForStarted(10000);
    return process;
}

::testing::AssertionResult DesktopSessionRun::answerDialog(const QString& title, const QString& text)
{
    QString window;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Takes the first window id from the search output, trimmed; an empty result means no
            // visible match yet, retried for up to 30 s.
            window = display
                         .run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--name"), title})
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
            return !window.isEmpty();
        },
        30000);
    if (!shown)
        return ::testing::AssertionFailure() << "no window named " << title.toStdString();
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    if (!QTest::qWaitFor([&] { return display.keyboardFocus() == window; }, 15000))
        return ::testing::AssertionFailure() << title.toStdString() << " does not hold the keyboard; "
                                             << display.describeKeyboardFocus().toStdString() << " does";
    if (!text.isEmpty()) {
        // Ctrl+A selects what the entry holds so the typed text replaces it; keys go out 20 ms
        // apart.
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSessionRun::waitForScreenshot(const QString& folder, const QRegularExpression& name,
                                                                const QStringList& seen, QString* path)
{
    QStringList paths;
    const bool reported = app.waitFor(
        [&] {
            // Picks the first reported path not in seen; *path is set before the folder and name
            // checks.
            paths = app.eventPaths(QStringLiteral("screenshot_detected"));
            for (const QString& reportedPath : paths)
                if (!seen.contains(reportedPath)) {
                    *path = reportedPath;
                    return true;
                }
            return false;
        },
        20000);
    if (!reported)
        return ::testing::AssertionFailure()
               << "nothing new reported; reported: " << paths.join(QStringLiteral(", ")).toStdString()
               << "; the folder holds: " << QDir(folder).entryList(QDir::Files).join(QStringLiteral(", ")).toStdString()
               << "\napplication:\n"
               << app.standardError().right(3000).toStdString();
    const QFileInfo shot(*path);
    // cleanPath drops a trailing slash, so "/home/u/Pictures/" matches "/home/u/Pictures".
    // completeBaseName strips only the last suffix: "a.b.png" gives "a.b".
    if (shot.absolutePath() != QDir::cleanPath(folder) || !name.match(shot.completeBaseName()).hasMatch())
        return ::testing::AssertionFailure()
               << "reported " << path->toStdString() << ", not in " << folder.toStdString();
    // Exactly one Island window must be visible, not zero and not several.
    if (!app.waitFor([&] { return display.visibleWindows(QStringLiteral("Island")).size() == 1; }, 10000))
        return ::testing::AssertionFailure() << "no island for " << path->toStdString();
    return ::testing::AssertionSuccess();
}

bool DesktopSessionRun::shoot(const QString& path, QColor color)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG"))
        return false;
    // Succeeds only once this exact path string is among the reported paths within 20 s.
    return app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).contains(path); }, 20000);
}

std::optional<double> DesktopSessionRun::lightness(const QString& title, const QRectF& part) const
{
    const std::optional<QRect> frame = display.visibleFrame(title);
    if (!frame)
        return std::nullopt;
    // Fractions scale the frame and are truncated. Frame 400×300 at (100,50) with part
    // (0.5,0,0.5,1) gives x=300, y=50, 200×300.
    const QRect area(frame->x() + int(part.x() * frame->width()), frame->y() + int(part.y() * frame->height()),
                     int(part.width() * frame->width()), int(part.height() * frame->height()));
    const QImage image = session.screen().copy(area);
    // An empty area, such as a part of width 0, returns none instead of dividing by zero.
    if (image.isNull() || image.width() * image.height() == 0)
        return std::nullopt;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixelColor(x, y).lightness();
    // The mean HSL lightness over all pixels, from 0 to 255.
    return sum / (image.width() * image.height());
}

bool DesktopSessionRun::xdotool(const QStringList& arguments) const
{
    // Starting at -1, only an exit code of 0 reported by run counts as success.
    int exitCode = -1;
    display.run(QStringLiteral("xdotool"), arguments, &exitCode);
    return exitCode == 0;
}
