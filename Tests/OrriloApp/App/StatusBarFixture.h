/*
 * A fixture that builds started status-bar controllers over a named defaults suite and an
 * AppSettings made from it. make wires every request signal to a lambda that appends a short name
 * to calls, with editor URLs also appended to editorRequests and visibility reports to
 * visibilityReports, and only then starts the controller. The folder and appearance callbacks
 * given to the controller read resolveFolder and dark through this when they are called, so a test
 * can change either after make. Every lambda captures this, so the fixture must outlive each
 * controller it makes.
 */
#pragma once

#include "App/StatusBarController.h"
#include "Models/AppSettings.h"
#include "TestEnvironment.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// A started status-bar controller over settings in a private home, recording every request by name.
struct StatusBarFixture
{
    // Declared first, so it is constructed before the defaults and settings below, which are
    // initialised in declaration order.
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("status.tests"));
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(
        defaults, std::nullopt,
        MainBundle(QStringLiteral("/opt/orrilo/bin"), QStringLiteral("/opt/orrilo/bin/orrilo"), {}));
    // Names in the order the signals arrive; tests clear it between rounds.
    QStringList calls;
    QList<std::optional<QString>> editorRequests;
    // One entry per statusItemVisibilityChanged emission, from every controller this fixture made.
    QList<bool> visibilityReports;
    bool dark = false;
    // The folder the settings name after "Current: ".
    std::function<QString()> resolveFolder = [this] { return environment.path(QStringLiteral("Shots")); };

    std::unique_ptr<StatusBarController>
    make(std::optional<QString> bundleIdentifier = QStringLiteral("app.orrilo.dev"))
    {
        StatusBarController::Environment surroundings{QStringLiteral("Orrilo"),
                                                      bundleIdentifier,
                                                      QStringLiteral("app.orrilo.Orrilo"),
                                                      defaults,
                                                      [this] { return resolveFolder(); },
                                                      [this] { return dark; },
                                                      false};
        auto controller = std::make_unique<StatusBarController>(*settings, std::move(surroundings));
        StatusBarController* c = controller.get();
        QObject::connect(c, &StatusBarController::screenshotRequested,
                         [this] { calls << QStringLiteral("screenshot"); });
        QObject::connect(c, &StatusBarController::islandToolRequested, [this] { calls << QStringLiteral("island"); });
        // Records both the name and the requested URL, which may be empty.
        QObject::connect(c, &StatusBarController::editorRequested, [this](const std::optional<QString>& url) {
            calls << QStringLiteral("editor");
            editorRequests << url;
        });
        QObject::connect(c, &StatusBarController::refreshLocationRequested,
                         [this] { calls << QStringLiteral("refresh"); });
        QObject::connect(c, &StatusBarController::updateCheckRequested, [this] { calls << QStringLiteral("updates"); });
        QObject::connect(c, &StatusBarController::onboardingRequested,
                         [this] { calls << QStringLiteral("onboarding"); });
        QObject::connect(c, &StatusBarController::statusItemVisibilityChanged,
                         [this](bool visible) { visibilityReports << visible; });
        QObject::connect(c, &StatusBarController::quitRequested, [this] { calls << QStringLiteral("quit"); });
        // Started after every connection is made, so the visibility report from starting reaches
        // visibilityReports.
        controller->start();
        return controller;
    }
};
