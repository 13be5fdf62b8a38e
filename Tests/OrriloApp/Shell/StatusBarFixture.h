/*
 * Builds a StatusBarController over AppSettings kept in a private TestEnvironment and records what
 * the controller asks of its callbacks. User actions are appended by name to calls, while editor
 * URLs and visibility changes go to their own lists. Each controller made reads the same settings,
 * defaults, dark flag and shots folder, and appends to the same lists.
 */
#pragma once

#include "App/StatusBarController.h"
#include "Models/AppSettings.h"
#include "TestEnvironment.h"

#include <QStringList>
#include <memory>
#include <optional>

// A status-bar controller over settings in a private home, recording every callback by name.
struct StatusBarFixture
{
    TestEnvironment environment;
    // The suite is dereferenced without a check, so it must be created under the environment
    // declared just above, which comes first in construction order.
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("status.tests"));
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(
        defaults, std::nullopt,
        MainBundle(QStringLiteral("/opt/orrilo/bin"), QStringLiteral("/opt/orrilo/bin/orrilo"), {}));
    // Only the action callbacks append here; visibility reports are kept apart, so this list holds
    // only requested actions.
    QStringList calls;
    // One entry per editor call, in the same order as the "editor" entries in calls; nullopt when
    // no URL was passed.
    QList<std::optional<QString>> editorRequests;
    QList<bool> visibilityReports;
    // Read through a lambda each time the controller asks, so a test can flip it between queries.
    bool dark = false;

    // A test can pass nullopt to build a controller without a bundle identifier.
    std::unique_ptr<StatusBarController>
    make(std::optional<QString> bundleIdentifier = QStringLiteral("app.orrilo.dev"))
    {
        StatusBarController::Callbacks callbacks;
        callbacks.onTriggerScreenshot = [this] { calls << QStringLiteral("screenshot"); };
        callbacks.onOpenIslandTool = [this] { calls << QStringLiteral("island"); };
        callbacks.onOpenEditor = [this](std::optional<QString> url) {
            calls << QStringLiteral("editor");
            editorRequests << url;
        };
        callbacks.onRefreshLocation = [this] { calls << QStringLiteral("refresh"); };
        callbacks.onCheckUpdates = [this] { calls << QStringLiteral("updates"); };
        callbacks.onShowOnboarding = [this] { calls << QStringLiteral("onboarding"); };
        callbacks.onStatusItemVisibilityChanged = [this](bool visible) { visibilityReports << visible; };
        callbacks.onQuit = [this] { calls << QStringLiteral("quit"); };
        // The lambdas capture this, so the controller must not outlive the fixture.
        StatusBarController::Environment surroundings{QStringLiteral("Orrilo"),
                                                      bundleIdentifier,
                                                      QStringLiteral("app.orrilo.Orrilo"),
                                                      defaults,
                                                      [this] { return environment.path(QStringLiteral("Shots")); },
                                                      [this] { return dark; },
                                                      false};
        return std::make_unique<StatusBarController>(*settings, std::move(callbacks), std::move(surroundings));
    }
};
