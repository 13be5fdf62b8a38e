#include "AppProcess.h"
#include "DBusDaemon.h"
#include "Models/AppSettings.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/PermissionRow.h"
#include "UI/Onboarding/PermissionsStepView.h"
#include "WindowManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

const QString windowTitle = QStringLiteral("Welcome to Orrilo");

QByteArray pngBytes()
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Where a widget of the onboarding's permissions step sits in its window: the same layout, made in
// this process with the same fonts.
QPoint permissionRowButton(bool desktopRow)
{
    AppSettings settings(*UserDefaults::suite(QStringLiteral("onboarding.e2e.layout")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {}));
    FloatingThumbnailOnboardingView view(QStringLiteral("Orrilo"), settings, OrriloOnboardingStep::permissions, {});
    view.show();
    auto* step = qobject_cast<PermissionsStepView*>(view.activeStepView());
    PermissionRow* row = desktopRow ? step->desktopFolderRow() : step->screenRecordingRow();
    return row->button()->mapTo(&view, row->button()->rect().center());
}

// The footer's button, whatever its title: it ends 28 points from the right edge, in the middle of
// the footer.
QPoint primaryButton() { return {760 - 28 - 20, 560 - 20 - 27}; }

// The real bundle on an X server and a session bus of this test alone, on its first launch.
struct OnboardingRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
    // Off: the bundle in its own configuration, watching where this desktop saves screenshots.
    bool harnessFolder = true;

    OnboardingRun() { QDir().mkpath(folder); }

    bool start()
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return false;
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        if (harnessFolder)
            app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        else
            app.environment.remove(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"));
        app.start();
        return app.waitUntilReady();
    }

    std::optional<QRect> window() const { return display.visibleFrame(windowTitle); }
    // Waits for the onboarding on screen and keeps its id and frame from one look: read again, a
    // window manager at work on the window may hide it for a moment.
    bool waitForWindow(QString& id, QRect& frame)
    {
        return app.waitFor([&] {
            const QStringList windows = display.visibleWindows(windowTitle);
            const std::optional<QRect> seen = windows.size() == 1 ? display.frame(windows.first()) : std::nullopt;
            if (seen) {
                id = windows.first();
                frame = *seen;
            }
            return seen.has_value();
        });
    }
    bool waitForStep(const char* step)
    {
        return app.waitFor([&] {
            const auto state = app.state();
            return state && state->onboardingCurrentStep == QString::fromLatin1(step);
        });
    }
    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool click(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }
    bool key(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }
    bool holdsKeyboard(const QString& window) const
    {
        return !window.isEmpty()
               && display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}) == window;
    }
    // The screen's top-level windows from the top of the stack to the bottom, as xwininfo lists them.
    QStringList stackingOrder() const
    {
        QStringList windows;
        const QRegularExpression child(QStringLiteral("^\\s+0x([0-9a-f]+) "));
        for (const QString& line :
             display.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")})
                 .split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = child.match(line);
            if (match.hasMatch())
                windows.append(QString::number(match.captured(1).toULongLong(nullptr, 16)));
        }
        return windows;
    }
    bool desktopFolderReadable() const
    {
        const auto state = app.state();
        return state && state->permissionState.desktopFolderReadable;
    }
    QImage screen() const
    {
        return QImage::fromData(
            display.runRaw(QStringLiteral("import"),
                           {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}),
            "PNG");
    }
    // A picture of the whole screen, kept in the build folder for people to look at.
    void photograph(const QString& name) const
    {
        const QString folder = QStringLiteral(ORRILO_RENDER_DIR);
        QDir().mkpath(folder);
        screen().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
    // Whether the footer's button on the screen, the window at `origin`, looks ready to press, or
    // waiting.
    bool footerButtonLooks(QPoint origin, bool ready) const
    {
        static const QColor waitingFill = footerButtonFillColor(false);
        static const QColor readyFill = footerButtonFillColor(true);
        const QColor shown = screen().pixelColor(origin + footerButtonFill());
        const QColor expected = ready ? readyFill : waitingFill;
        return std::abs(shown.red() - expected.red()) <= 6 && std::abs(shown.green() - expected.green()) <= 6
               && std::abs(shown.blue() - expected.blue()) <= 6;
    }
    // The onboarding has completed: recorded once, its window gone, its state stored.
    ::testing::AssertionResult completed()
    {
        if (!app.waitFor([&] { return !app.events(QStringLiteral("onboarding_completed")).isEmpty(); }))
            return ::testing::AssertionFailure() << "not completed: " << app.standardError().toStdString();
        const auto events = app.events(QStringLiteral("onboarding_completed"));
        if (events.size() != 1
            || events[0].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("action")).toString()
                   != QStringLiteral("startUsingOrrilo"))
            return ::testing::AssertionFailure() << "recorded " << events.size() << " completions";
        if (!app.waitFor([&] { return display.visibleWindows(windowTitle).isEmpty(); }))
            return ::testing::AssertionFailure() << "the window stays";
        const auto state = app.state();
        if (!state || state->onboardingVisible || state->onboardingState != QStringLiteral("completed"))
            return ::testing::AssertionFailure() << "the state is not stored as completed";
        suite.synchronize();
        if (!suite.boolForKey(QStringLiteral("onboarding.quick.v3.completed"))
            || suite.object(QStringLiteral("onboarding.autoResumeStep")))
            return ::testing::AssertionFailure() << "the completion keys are not written";
        return ::testing::AssertionSuccess();
    }

    // Where only the fill of the footer's button shows, whatever its title: just inside its
    // trailing end, in the middle of the footer.
    static QPoint footerButtonFill() { return {760 - 28 - 5, 560 - 20 - 27}; }
    // The colour there on the last step, ready or waiting, drawn in this process with the same view.
    static QColor footerButtonFillColor(bool ready)
    {
        AppSettings settings(*UserDefaults::suite(QStringLiteral("onboarding.e2e.layout")), std::nullopt,
                             MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {}));
        FloatingThumbnailOnboardingView view(QStringLiteral("Orrilo"), settings, OrriloOnboardingStep::firstScreenshot,
                                             {});
        view.show();
        if (ready)
            view.state().apply(OnboardingLiveEvent::captureDetected(QStringLiteral("/shots/drawn.png")));
        QCoreApplication::processEvents();
        return view.grab().toImage().pixelColor(footerButtonFill());
    }
};

// The bundle in its own configuration, watching the fresh user's Pictures/Screenshots, on the
// onboarding's last step with the keyboard held by its window (named in `window`, framed by
// `frame`).
::testing::AssertionResult openOnTheLastStep(OnboardingRun& run, QRect& frame, QString& window)
{
    run.harnessFolder = false;
    QDir().mkpath(run.environment.home() + QStringLiteral("/Pictures/Screenshots"));
    run.suite.set(QStringLiteral("onboarding.autoResumeStep"), QStringLiteral("firstScreenshot"));
    if (!run.start())
        return ::testing::AssertionFailure() << run.app.standardError().toStdString();
    if (!run.app.waitFor([&] { return run.window().has_value(); }) || !run.waitForStep("firstScreenshot")
        || !run.waitForWindow(window, frame))
        return ::testing::AssertionFailure() << "no last step";
    if (!run.app.waitFor([&] { return run.holdsKeyboard(window); }))
        return ::testing::AssertionFailure()
               << "the onboarding " << window.toStdString() << " does not hold the keyboard; it is with "
               << run.display.keyboardFocus().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(OnboardingEndToEnd, TheUserGoesThroughEveryStepWithMouseAndKeysAndAScreenshotCompletesIt)
{
    OnboardingRun run;
    // The watched folder is not there yet: its row asks for access until the first screenshot makes it.
    QDir(run.folder).removeRecursively();
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    QString window;
    QRect frame;
    ASSERT_TRUE(run.waitForWindow(window, frame)) << run.app.standardError().toStdString();
    // Frameless, 760 by 560, in the middle of the 1280 by 800 screen.
    EXPECT_EQ(frame, QRect(260, 120, 760, 560));
    EXPECT_TRUE(run.app.state()->onboardingVisible);
    run.photograph(QStringLiteral("e2e-onboarding-welcome"));

    // Welcome: the mouse.
    ASSERT_TRUE(run.click(frame.topLeft() + primaryButton()));
    ASSERT_TRUE(run.waitForStep("permissions"));
    // Permissions: the step takes clicks from the moment it is current (reported above). One click
    // turns the folder row on (screen capture needs no grant here): the watched folder is missing,
    // so it is made; the row is on, and Return continues.
    ASSERT_TRUE(run.click(frame.topLeft() + permissionRowButton(true)));
    ASSERT_TRUE(run.app.waitFor([&] { return run.desktopFolderReadable(); })) << run.app.standardError().toStdString();
    EXPECT_TRUE(QFileInfo(run.folder).isDir());
    EXPECT_FALSE(run.app.standardError().contains("Privacy_FilesAndFolders"));
    run.photograph(QStringLiteral("e2e-onboarding-permissions"));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(run.waitForStep("demo"));
    run.photograph(QStringLiteral("e2e-onboarding-demo"));
    ASSERT_TRUE(run.key(QStringLiteral("KP_Enter")));
    ASSERT_TRUE(run.waitForStep("firstScreenshot"));
    EXPECT_EQ(run.suite.stringForKey(QStringLiteral("onboarding.autoResumeStep")), QStringLiteral("firstScreenshot"));

    // Without a screenshot the footer waits; Return does nothing.
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(run.xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+shift")}));
    run.photograph(QStringLiteral("e2e-onboarding-first-screenshot-keys"));
    ASSERT_TRUE(run.xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+shift")}));

    // A screenshot saved into the watched folder completes the step; the mouse starts using Orrilo.
    const QString shot = writeFile(run.folder + QStringLiteral("/Screenshot 2026-12-14 at 12.00.00.png"), pngBytes());
    ASSERT_TRUE(
        run.app.waitFor([&] { return run.app.eventPaths(QStringLiteral("screenshot_detected")).contains(shot); }));
    EXPECT_TRUE(run.app.events(QStringLiteral("onboarding_completed")).isEmpty());
    // The island came up over the window's corner; the footer's button is clear of it.
    run.photograph(QStringLiteral("e2e-onboarding-first-screenshot-success"));
    ASSERT_TRUE(run.app.waitFor([&] {
        run.click(frame.topLeft() + primaryButton());
        return !run.app.events(QStringLiteral("onboarding_completed")).isEmpty();
    }));
    const auto completed = run.app.events(QStringLiteral("onboarding_completed"));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed[0].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("action")).toString(),
              QStringLiteral("startUsingOrrilo"));
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(windowTitle).isEmpty(); }));
    const auto state = run.app.state();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->onboardingVisible);
    EXPECT_EQ(state->onboardingState, QStringLiteral("completed"));
    EXPECT_FALSE(state->onboardingCurrentStep.has_value());
    run.suite.synchronize();
    for (const char* key :
         {"onboarding.floatingThumbnail.v1.completed", "onboarding.quick.v2.completed", "onboarding.quick.v3.completed",
          "onboarding.quick.v2.installMarker", "onboarding.quick.v3.installMarker"})
        EXPECT_TRUE(run.suite.boolForKey(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(run.suite.object(QStringLiteral("onboarding.autoResumeStep")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(OnboardingEndToEnd, TurningOnTheDesktopRowWithNoSettingsToOpenKeepsTheWindowInFront)
{
    OnboardingRun run;
    // A file stands where the watched folder should be: nothing here can grant that folder.
    QDir(run.folder).removeRecursively();
    {
        QFile blocker(run.folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Another program's window, on screen before Orrilo's.
    struct OtherProgram
    {
        QProcess process;
        ~OtherProgram()
        {
            process.kill();
            process.waitForFinished();
        }
    } program;
    QProcess& other = program.process;
    other.setProcessEnvironment(run.display.environment());
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("-title"),
                 QStringLiteral("Another program"), QStringLiteral("Another program's window")});
    QString otherWindow;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList windows = run.display.visibleWindows(QStringLiteral("Another program"));
            otherWindow = windows.value(0);
            return windows.size() == 1;
        },
        10000));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    QString window;
    QRect frame;
    ASSERT_TRUE(run.waitForWindow(window, frame));
    ASSERT_TRUE(run.app.waitFor([&] { return run.holdsKeyboard(window); }));
    const auto inFront = [&] {
        const QStringList order = run.stackingOrder();
        return order.indexOf(window) >= 0 && order.indexOf(window) < order.indexOf(otherWindow);
    };
    ASSERT_TRUE(inFront());
    ASSERT_TRUE(run.click(frame.topLeft() + primaryButton()));
    ASSERT_TRUE(run.waitForStep("permissions"));

    // No watched folder, and no settings program to grant it: "Turn On" asks, leaves the file
    // alone, and the window keeps its place and the keyboard; the row stays off, so Return does
    // not continue.
    ASSERT_TRUE(run.click(frame.topLeft() + permissionRowButton(true)));
    ASSERT_TRUE(run.app.waitFor([&] { return run.app.standardError().contains("Privacy_FilesAndFolders"); }));
    run.photograph(QStringLiteral("e2e-onboarding-permissions-turn-on-without-folder"));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    EXPECT_TRUE(QFileInfo(run.folder).isFile());
    // Once the folder is there, the next permission check reports it (and all before has run).
    ASSERT_TRUE(QFile::remove(run.folder));
    QDir().mkpath(run.folder);
    ASSERT_TRUE(run.app.waitFor([&] { return run.desktopFolderReadable(); }));
    EXPECT_TRUE(inFront()) << run.stackingOrder().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.holdsKeyboard(window));
    EXPECT_EQ(run.app.state()->onboardingCurrentStep, QStringLiteral("permissions"));

    // The row turned on by itself: Return continues now.
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    EXPECT_TRUE(run.waitForStep("demo"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(OnboardingEndToEnd, TheWindowIsDraggedByItsBackground)
{
    OnboardingRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    QString window;
    QRect frame;
    ASSERT_TRUE(run.waitForWindow(window, frame));
    const QPoint grip = frame.topLeft() + QPoint(380, 12);
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousemove"), QString::number(grip.x()),
                             QString::number(grip.y()),   QStringLiteral("mousedown"),
                             QStringLiteral("1"),         QStringLiteral("sleep"),
                             QStringLiteral("0.1"),       QStringLiteral("mousemove_relative"),
                             QStringLiteral("--"),        QStringLiteral("-60"),
                             QStringLiteral("40"),        QStringLiteral("sleep"),
                             QStringLiteral("0.1"),       QStringLiteral("mousemove_relative"),
                             QStringLiteral("--"),        QStringLiteral("-60"),
                             QStringLiteral("40"),        QStringLiteral("sleep"),
                             QStringLiteral("0.1"),       QStringLiteral("mouseup"),
                             QStringLiteral("1")}));
    EXPECT_TRUE(run.app.waitFor([&] { return run.window() == frame.translated(-120, 80); }))
        << (run.window() ? run.window()->x() : -1);
    // Still on its first step: a drag is no click.
    EXPECT_EQ(run.app.state()->onboardingCurrentStep, QStringLiteral("welcome"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Where the desktop's screenshot key saves elsewhere (scrot under openbox saves into the home
// folder), no screenshot reaches the last step. Once its wait has run out (45 s), its button is
// ready and finishes the onboarding, pressed with Return or with the mouse. The bundle runs in its
// own configuration, watching the fresh user's Pictures/Screenshots.
class OnboardingWaitEndToEnd : public ::testing::TestWithParam<bool>
{};

INSTANTIATE_TEST_SUITE_P(OnboardingEndToEnd, OnboardingWaitEndToEnd, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithReturn" : "WithTheMouse";
                         });

TEST_P(OnboardingWaitEndToEnd, OnceTheWaitRunsOutTheButtonFinishesTheOnboarding)
{
    const bool withKeyboard = GetParam();
    OnboardingRun run;
    WindowManager manager(run.display, run.environment);
    ASSERT_TRUE(manager.isRunning()) << manager.describe().toStdString();
    QRect frame;
    QString window;
    ASSERT_TRUE(openOnTheLastStep(run, frame, window));
    ASSERT_TRUE(run.app.waitFor([&] { return run.footerButtonLooks(frame.topLeft(), false); }));
    run.photograph(QStringLiteral("e2e-onboarding-waiting"));

    // The wait runs out: the button turns ready, and the text names the watched folder.
    ASSERT_TRUE(run.app.waitFor([&] { return run.footerButtonLooks(frame.topLeft(), true); }, 70000))
        << run.app.standardError().toStdString();
    EXPECT_TRUE(run.app.events(QStringLiteral("onboarding_completed")).isEmpty());
    run.photograph(withKeyboard ? QStringLiteral("e2e-onboarding-wait-ran-out")
                                : QStringLiteral("e2e-onboarding-wait-ran-out-mouse"));
    if (withKeyboard) {
        ASSERT_TRUE(run.holdsKeyboard(window));
        ASSERT_TRUE(run.key(QStringLiteral("Return")));
    } else {
        ASSERT_TRUE(run.click(frame.topLeft() + primaryButton()));
    }
    EXPECT_TRUE(run.completed());
    EXPECT_TRUE(run.app.events(QStringLiteral("screenshot_detected")).isEmpty());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// A screenshot that arrives while the onboarding holds the keyboard brings the island up without
// taking the keyboard: Return presses the onboarding's button, not the island's rename.
TEST(OnboardingEndToEnd, AScreenshotWhileTheOnboardingHoldsTheKeyboardLeavesItThere)
{
    OnboardingRun run;
    WindowManager manager(run.display, run.environment);
    ASSERT_TRUE(manager.isRunning()) << manager.describe().toStdString();
    QRect frame;
    QString window;
    ASSERT_TRUE(openOnTheLastStep(run, frame, window));

    const QString watched = run.environment.home() + QStringLiteral("/Pictures/Screenshots");
    const QString shot = writeFile(watched + QStringLiteral("/Screenshot from 2026-12-15 10-00-00.png"), pngBytes());
    ASSERT_TRUE(
        run.app.waitFor([&] { return run.app.eventPaths(QStringLiteral("screenshot_detected")).contains(shot); }));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(QStringLiteral("Island")).size() == 1; }));
    // The island is up and drawn, and the button is ready for the screenshot.
    ASSERT_TRUE(run.app.waitFor([&] { return run.footerButtonLooks(frame.topLeft(), true); }));
    run.photograph(QStringLiteral("e2e-onboarding-island-leaves-the-keyboard"));
    EXPECT_TRUE(run.holdsKeyboard(window)) << run.display.keyboardFocus().toStdString();
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    EXPECT_TRUE(run.completed());
    // The island stays up with its screenshot.
    EXPECT_EQ(run.display.visibleWindows(QStringLiteral("Island")).size(), 1);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
