#pragma once

#include "Models/AppSettings.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotWatcher.h"
#include "TestEnvironment.h"
#include "TestPictures.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

// A watcher on real files: its own home and settings suite, a screenshot folder, and the paths it
// reported, in order.
struct WatcherFixture
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("watcher.tests"));
    AppSettings settings{defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {})};
    QString folder = environment.path(QStringLiteral("Screenshots"));
    std::unique_ptr<ScreenshotWatcher> watcher;
    QStringList reports;
    // The rewrites of known files the watcher reported, in order; those of them whose path came to
    // hold another file.
    QStringList rewrites;
    QStringList replacements;
    // The renames within the folder it reported, in order.
    QList<std::pair<QString, QString>> renames;
    // How the watcher makes its folder's event stream; the real one unless a test sets it.
    ScreenshotWatcher::StreamMaker makeStream;

    WatcherFixture() { QDir().mkpath(folder); }

    // Watches what `resolve` names (the fixture's folder by default) and starts at once.
    ScreenshotWatcher& watch(ScreenshotWatcherTiming timing = {}, const QString& picturesFolder = QString(),
                             ScreenshotWatcher::FolderResolver resolve = {})
    {
        if (!resolve)
            resolve = [this] { return folder; };
        watcher = std::make_unique<ScreenshotWatcher>(
            settings, OrriloReleaseTestConfiguration({}), picturesFolder, std::move(resolve), nullptr,
            &ScreenshotWatcher::existingImageFiles, std::move(timing), makeStream);
        QObject::connect(watcher.get(), &ScreenshotWatcher::onNewScreenshot,
                         [this](const QString& path, std::optional<quint32>) { reports.append(path); });
        QObject::connect(watcher.get(), &ScreenshotWatcher::onScreenshotRewritten,
                         [this](const QString& path, bool replaced) {
                             rewrites.append(path);
                             if (replaced)
                                 replacements.append(path);
                         });
        QObject::connect(watcher.get(), &ScreenshotWatcher::onScreenshotRenamed,
                         [this](const QString& from, const QString& to) {
                             renames.append({from, to});
                         });
        watcher->restartWatcher(false);
        // What the folder holds once the watcher has looked is old; what comes after is new.
        watcher->watchedFolder();
        return *watcher;
    }

    bool waitForReport(const QString& path, int milliseconds = 10000)
    {
        return QTest::qWaitFor([&] { return reports.contains(path); }, milliseconds);
    }

    // One tick of the location poll, returning once the watcher's queue has run it.
    void tick()
    {
        watcher->checkForLocationChanges();
        watcher->watchedFolder();
    }

    // Writes a screenshot into `into` and waits for its report: the watcher takes the folder's
    // events in order, so every file brought in before it has been looked at by then.
    QString writeAndWaitForReport(const QString& into, const QString& name)
    {
        const QString path = writeFile(into + QLatin1Char('/') + name, TestPictures::solidPng());
        return waitForReport(path) ? path : QString();
    }
};
