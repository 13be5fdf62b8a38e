/*
 * A test fixture that builds a ScreenshotStore on real collaborators. Settings live in their own
 * UserDefaults suite, diagnostics are pointed at a folder in the test environment through
 * ORRILO_TEST_DIAGNOSTICS_DIR, and the analytics tracker has a fixed identifier. Members are
 * initialised in declaration order, so environment exists before the paths built from it.
 * makeStore has to run before paths(), which dereferences store.
 */
#pragma once

#include "Models/AppSettings.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/ScreenshotStore.h"
#include "TestEnvironment.h"
#include "Utilities/AppVersion.h"

#include <QColor>
#include <QImage>
#include <QThread>
#include <memory>

// A store on real files: its own home, settings suite, diagnostics folder and screenshot folder.
struct LibraryFixture
{
    TestEnvironment environment;
    // Dereferences the optional from suite without a check, then copies the value into the
    // fixture.
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("library.tests"));
    AppSettings settings{defaults, std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {})};
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), environment.path(QStringLiteral("diagnostics"))}})};
    AnalyticsTracker tracker{BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("library-tests"); }};
    QString folder = environment.path(QStringLiteral("Screenshots"));
    QString supportFolder = environment.dataHome() + QStringLiteral("/Orrilo");
    // Null until makeStore is called; each call replaces, and so destroys, the previous store.
    std::unique_ptr<ScreenshotStore> store;

    LibraryFixture() { QDir().mkpath(folder); }

    ScreenshotStore& makeStore()
    {
        store = std::make_unique<ScreenshotStore>(settings, diagnostics, tracker, supportFolder);
        return *store;
    }

    // A small PNG in the screenshot folder; files made later have later creation dates.
    QString makeImage(const QString& name, QSize size = QSize(40, 30), QColor color = Qt::red)
    {
        // Sleeping 2 ms between files gives successive images distinct creation times.
        QThread::usleep(2000);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = folder + QLatin1Char('/') + name;
        image.save(path);
        return path;
    }

    // File names only, in the order items() lists them, so tests can compare ordering without full
    // paths.
    QStringList paths() const
    {
        QStringList result;
        for (const ScreenshotItem& item : store->items())
            result.append(QFileInfo(item.fileURL).fileName());
        return result;
    }
};
