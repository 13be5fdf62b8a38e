// The words Orrilo shows a user, read from its real windows in the states a user meets them: the
// island, the status-bar item and its popovers, the editor with its popovers, the onboarding's
// steps and the alerts. None may name another system's keys, places or programs, and the texts
// written for this desktop show where they belong.
#include "App/ApplicationsInstallPrompt.h"
#include "Models/OnboardingLiveEvent.h"
#include "OrriloPlatform/Windows/SoftwareUpdater.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "RenderOutput.h"
#include "ShownTexts.h"
#include "UI/Common/ShortcutText.h"
#include "UI/Common/TooltipBubbleView.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Island/Preview/FolderAccessButton.h"
#include "UI/Island/Toolbar/ToolbarRow.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "WindowStates.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What names the keys, places or programs of another system.
const QRegularExpression
    otherSystem(QStringLiteral("[\u2318\u2325\u21E7\u232B]|\\bMac\\b|\\bmacOS\\b|\\bFinder\\b|\\b(Command|Option)-"));

// The brand mark: the Command sign inside a capture frame. It is the application's mark, drawn by
// the views that show it (and by the status item as its title when no image can be drawn), not a key.
bool isBrandMark(const ShownText& shown)
{
    // A text counts as the brand mark only when three things hold: the widget's name starts with
    // one of these view prefixes, the text was painted rather than held by a widget, and the text
    // is exactly the mark or the mark followed by "L".
    static const QStringList brandViews{QStringLiteral("BrandCaptureIcon"), QStringLiteral("BrandCaptureAppIcon"),
                                        QStringLiteral("AppIconBadge"), QStringLiteral("ActionCard captureCard"),
                                        QStringLiteral("StatusItemWindow")};
    const bool brandView = std::any_of(brandViews.begin(), brandViews.end(),
                                       [&](const QString& view) { return shown.widget.startsWith(view); });
    return brandView && shown.painted
           && (shown.text == QStringLiteral("\u2318") || shown.text == QStringLiteral("\u2318L"));
}

// Every shown text that names another system, with the widget that shows it.
QStringList foreignWords(const QList<ShownText>& shown)
{
    QStringList found;
    for (const ShownText& each : shown)
        if (each.text.contains(otherSystem) && !isBrandMark(each))
            found << each.widget + QStringLiteral(": ") + each.text;
    // The same text can be read in several states or windows, so each finding is listed only once.
    found.removeDuplicates();
    return found;
}

// The alert that `open` brings up, read and then dismissed.
QList<ShownText> readAlert(const std::function<void()>& open)
{
    // runModal blocks the caller until the box is dismissed, so the texts are read from a timer
    // that fires inside the modal loop. Every 20 ms it looks for a visible QMessageBox, reads it,
    // rejects it and stops. The caller then waits up to 5 seconds for the timer to stop.
    QList<ShownText> shown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible())
                continue;
            shown += ShownTexts::of(box);
            box->reject();
            reader.stop();
        }
    });
    reader.start(20);
    open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.isActive(); }, 5000));
    return shown;
}

// The onboarding window's content on one step, after `prepare` has brought it into a state.
QList<ShownText> onboardingStep(OrriloOnboardingStep step,
                                const std::function<void(FloatingThumbnailOnboardingView&)>& prepare = nullptr)
{
    // `prepare` is optional. The window is settled after it runs, so the texts read reflect the
    // state it set up.
    WindowStates::Onboarding onboarding(step);
    if (prepare)
        prepare(onboarding.view);
    WindowStates::settle();
    return ShownTexts::of(&onboarding.view);
}

struct Island
{
    WindowStates::Island island;

    QList<ShownText> withAScreenshot()
    {
        // The island is read holding a single screenshot.
        return ShownTexts::of(island.withScreenshots({QStringLiteral("Screenshot 2026-03-02 at 10.15.00.png")}));
    }
    QList<ShownText> empty() { return ShownTexts::of(island.empty()); }
    QList<ShownText> withoutFolderAccess() { return ShownTexts::of(island.withoutFolderAccess()); }
};

struct StatusBar
{
    WindowStates::StatusBar statusBar;

    // The status item is a window of its own, so it is read from every visible window after they
    // settle.
    QList<ShownText> item()
    {
        WindowStates::settle();
        return ShownTexts::ofVisibleWindows();
    }
    QList<ShownText> actionPopover() { return ShownTexts::of(statusBar.actionPopover()); }
    QList<ShownText> settingsPopover() { return ShownTexts::of(statusBar.settingsPopover()); }
};

struct Alerts
{
    TestEnvironment environment;
    // Diagnostics are written to a folder inside the test environment, and the tracker gets a
    // fixed identifier.
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), environment.path(QStringLiteral("diagnostics"))}})};
    AnalyticsTracker tracker{BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("00000000-0000-4000-8000-000000000000"); }};

    QList<ShownText> all()
    {
        // Only the app name is supplied to the install prompt's environment.
        ApplicationsInstallPrompt::Environment surroundings;
        surroundings.appName = [] { return QStringLiteral("Orrilo"); };
        const ApplicationsInstallPrompt prompt(surroundings, diagnostics, tracker);
        QList<ShownText> shown = readAlert([&] { prompt.promptAlert().runModal(); });
        shown += readAlert([&] { prompt.failureAlert().runModal(); });
        // checkForUpdates brings up an alert of its own, which is read like the prompt's two. The
        // later test expects "You're up to date." among its texts.
        SoftwareUpdater updater(true, nullptr, nullptr);
        shown += readAlert([&] { updater.checkForUpdates(); });
        return shown;
    }
};

// The match is on a whole shown text, not on a part of one.
bool contains(const QList<ShownText>& shown, const QString& text) { return ShownTexts::texts(shown).contains(text); }

} // namespace

TEST(ShortcutText, NamesTheKeyInTheDesktopsNotation)
{
    const struct
    {
        QKeySequence keys;
        const char* expected;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), "Copy (Ctrl+C)"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Copy (Ctrl+Shift+Z)"},
        {QKeySequence(Qt::Key_Backspace), "Copy (Backspace)"},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), "Copy (Ctrl++)"},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), "Copy (Ctrl+-)"},
        {QKeySequence(), "Copy"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(ShortcutText::labelled(QStringLiteral("Copy"), each.keys), QString::fromUtf8(each.expected));
}

// Every text written for this desktop, in the view that shows it.
TEST(UserTexts, EveryChangedTextShowsInItsView)
{
    // One view at a time: each island and status item has a home of its own.
    QMap<QString, QList<ShownText>> views;
    {
        // Each block destroys its island or status bar before the next is built.
        Island island;
        views.insert(QStringLiteral("island toolbar"), island.withAScreenshot());
    }
    {
        Island island;
        views.insert(QStringLiteral("island folder-access card"), island.withoutFolderAccess());
    }
    {
        StatusBar statusBar;
        views.insert(QStringLiteral("action popover"), statusBar.actionPopover());
        views.insert(QStringLiteral("settings popover"), statusBar.settingsPopover());
    }
    {
        WindowStates::Editor editor;
        views.insert(QStringLiteral("editor toolbar"), ShownTexts::of(editor.window));
    }
    views.insert(QStringLiteral("onboarding permissions step"), onboardingStep(OrriloOnboardingStep::permissions));
    const struct
    {
        const char* view;
        const char* text;
    } changed[] = {
        {"island toolbar", "Copy (Ctrl+C)"},
        {"island toolbar", "Annotate (Ctrl+E)"},
        {"island toolbar", "Share (Ctrl+Shift+S)"},
        {"island toolbar", "View in Folder (Ctrl+O)"},
        {"island toolbar", "Delete (Backspace)"},
        {"island folder-access card", "Re-check folder access"},
        {"editor toolbar", "Undo (Ctrl+Z)"},
        {"editor toolbar", "Redo (Ctrl+Shift+Z)"},
        {"editor toolbar", "Zoom out (Ctrl+-)"},
        {"editor toolbar", "Zoom in (Ctrl++)"},
        {"editor toolbar", "Share (Ctrl+Shift+S)"},
        {"editor toolbar", "Download (Ctrl+D)"},
        {"action popover", "Open area capture"},
        {"action popover", "Tip: drag an image from your file manager onto Editor to start editing immediately."},
        {"settings popover",
         "Orrilo re-applies this each time it opens. It has no effect on this desktop, which shows no floating "
         "thumbnail."},
        {"onboarding permissions step",
         "Orrilo only asks for the minimum permissions required to take screenshots.\n\nWe do not track, record, or "
         "upload anything from your screen. Everything stays local on your computer."},
        {"onboarding permissions step", "On X11 no permission is needed for screenshot capture."},
    };
    // Each view is checked to exist before its texts are read, so a misspelt view name fails the
    // test instead of passing quietly.
    for (const auto& each : changed) {
        SCOPED_TRACE(each.view);
        ASSERT_TRUE(views.contains(QString::fromUtf8(each.view)));
        EXPECT_TRUE(contains(views.value(QString::fromUtf8(each.view)), QString::fromUtf8(each.text))) << each.text;
    }
}

TEST(UserTexts, NoViewNamesAnotherSystemsKeysPlacesOrPrograms)
{
    // Texts are gathered from every state the test walks through. The positive checks then prove
    // that the walk actually reached each view, so that an empty list cannot pass the check for
    // foreign words.
    QList<ShownText> shown;
    {
        Island island;
        shown += island.withAScreenshot();
    }
    {
        Island island;
        shown += island.empty();
    }
    {
        Island island;
        shown += island.withoutFolderAccess();
    }
    {
        StatusBar statusBar;
        shown += statusBar.item();
        shown += statusBar.actionPopover();
        shown += statusBar.settingsPopover();
        // Reading every visible window as well catches any window a popover opens besides itself.
        shown += ShownTexts::ofVisibleWindows();
    }
    {
        WindowStates::Editor editor;
        // The callback runs once per editor state, reading every window that is visible in that
        // state.
        editor.everyState([&](const QString&) { shown += ShownTexts::ofVisibleWindows(); });
    }
    shown += onboardingStep(OrriloOnboardingStep::welcome);
    shown += onboardingStep(OrriloOnboardingStep::permissions);
    shown += onboardingStep(OrriloOnboardingStep::demo);
    {
        Alerts alerts;
        shown += alerts.all();
    }
    // The walk reached the views: each of them shows its own words.
    for (const char* text :
         {"Copy (Ctrl+C)", "Folder Access Needed", "Open area capture", "Screenshot UX", "Undo (Ctrl+Z)", "Text color",
          "Welcome to Orrilo", "Never lose a screenshot again", "Move Orrilo to Applications?", "You're up to date."})
        EXPECT_TRUE(contains(shown, QString::fromUtf8(text))) << text;
    EXPECT_EQ(foreignWords(shown), QStringList());
}

// The first-screenshot step names the keys that take a screenshot on this desktop, in its
// shortcut cards and in its "Still waiting" line.
TEST(UserTexts, TheFirstScreenshotStepNamesNoOtherSystemsKeys)
{
    // The step is read in three states: as it first shows, after a capture timeout (the "Still
    // waiting" line), and after a capture is detected.
    QList<ShownText> shown = onboardingStep(OrriloOnboardingStep::firstScreenshot);
    shown += onboardingStep(OrriloOnboardingStep::firstScreenshot, [](FloatingThumbnailOnboardingView& view) {
        view.state().apply(OnboardingLiveEvent::captureTimeout());
    });
    shown += onboardingStep(OrriloOnboardingStep::firstScreenshot, [](FloatingThumbnailOnboardingView& view) {
        view.state().apply(OnboardingLiveEvent::captureDetected(QStringLiteral("/tmp/shot.png")));
    });
    EXPECT_TRUE(contains(shown, QStringLiteral("Try it now")));
    EXPECT_EQ(foreignWords(shown), QStringList());
}

// The changed tooltips as they show, for people to look at.
TEST(UserTexts, RendersTheChangedTooltips)
{
    QStringList tooltips;
    // The toolbar help texts, six editor action tooltips and the folder-access tooltip are
    // collected into one list and rendered as one column.
    for (const auto& spec : ToolbarRow::controlSpecs())
        tooltips << spec.helpText();
    for (const auto action :
         {EditorActionGroup::Action::undo, EditorActionGroup::Action::redo, EditorActionGroup::Action::zoomOut,
          EditorActionGroup::Action::zoomIn, EditorActionGroup::Action::share, EditorActionGroup::Action::download})
        tooltips << EditorActionGroup::tooltip(action);
    tooltips << FolderAccessButton::tooltip();
    for (const bool dark : {false, true}) {
        QWidget backdrop;
        backdrop.setStyleSheet(dark ? QStringLiteral("background: #1e2026;") : QStringLiteral("background: #e8ebf0;"));
        int top = 0;
        for (const QString& text : tooltips) {
            // The bubbles are children of the backdrop and are destroyed with it at the end of
            // each theme pass.
            auto* bubble = new TooltipBubbleView(&backdrop);
            bubble->configure(text, TooltipPointerDirection::down, 0);
            const QSizeF size = TooltipBubbleView::bubbleSize(text);
            // The first bubble is centred at (24 + w/2, 24 + h/2). Each following bubble starts h
            // + 16 pixels lower, so a 30-pixel bubble moves the next top down by 46.
            bubble->moveBubbleCenter(QPointF(24 + size.width() / 2, top + 24 + size.height() / 2));
            top += int(size.height()) + 16;
        }
        // The height leaves 40 pixels below the last bubble, so the grab includes it whole.
        backdrop.resize(300, top + 40);
        EXPECT_TRUE(RenderOutput::save(RenderOutput::grab(&backdrop),
                                       dark ? QStringLiteral("tooltips-dark") : QStringLiteral("tooltips-light")));
    }
}
