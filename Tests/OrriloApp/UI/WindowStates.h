#pragma once

#include "EditorTestContext.h"
#include "IslandContentFixture.h"
#include "Models/AppSettings.h"
#include "StatusBarFixture.h"
#include "TestEnvironment.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class EditorActionGroup;
class QWidget;
class ScreenshotEditorWindow;

// Orrilo's windows in the states a user meets them, each on real settings, libraries and files in
// a private home: for the tests that read what the windows show and what they tell a screen reader.
namespace WindowStates {

// A few turns of the event loop, for what a change sets off.
void settle();
void tap(QWidget* widget);

struct Island
{
    IslandContentFixture fixture;

    // The island showing these screenshots, added in this order (the last one is the newest and
    // selected).
    QWidget* withScreenshots(const QStringList& names);
    QWidget* empty();
    // The screenshot folder cannot be read: the folder-access card shows.
    QWidget* withoutFolderAccess();
};

struct StatusBar
{
    StatusBarFixture fixture;
    std::unique_ptr<StatusBarController> controller = fixture.make();

    QWidget* actionPopover();
    // Opened from the action popover's settings button.
    QWidget* settingsPopover();
};

struct Editor
{
    EditorTestContext context;
    ScreenshotEditorManager manager{context.services()};
    ScreenshotEditorWindow* window = nullptr;

    Editor();
    EditorActionGroup* actions() const;
    // Brings the window into each state in turn (its toolbar, a text box with its bar, the text
    // colour popover, the colour popover, the background inspector, the rename popover) and calls
    // `visit` with the state's name while it shows.
    void everyState(const std::function<void(const QString& state)>& visit);
};

struct Onboarding
{
    TestEnvironment environment;
    AppSettings settings;
    FloatingThumbnailOnboardingView view;

    // The window's content on `step`, shown.
    explicit Onboarding(OrriloOnboardingStep step);
};

} // namespace WindowStates
