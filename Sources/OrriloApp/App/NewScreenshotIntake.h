#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class AnalyticsTracker;
class OrriloReleaseTestDiagnostics;
class ScreenshotStore;

// Takes each new screenshot into the library. Every report (the watcher's, and the files a test
// driver hands in) comes through handleNewScreenshot() and is handled in a later turn of the
// event loop: the file is ingested, the island is asked for, the first screenshot ever is
// reported, and the release-test event is recorded. A path reported again while its first report
// is still being handled is dropped. Reports are handled in the order they came, as many per turn
// of the event loop as fit in a frame's time, so that a burst of thousands never holds up the GUI
// thread for more than a frame. The library announces a turn's screenshots once, the island is
// asked for and the events are recorded once per turn, after its reports are in the library: a
// burst costs a few island updates, not one per file.
// GUI thread only.
class NewScreenshotIntake : public QObject
{
    Q_OBJECT

public:
    // At most this many reports, and no more than this time, in one turn of the event loop.
    static constexpr int maximumReportsPerTurn = 64;
    static constexpr int turnBudgetMilliseconds = 8;

    // `defaults` keeps whether the first screenshot has been reported.
    NewScreenshotIntake(ScreenshotStore& store, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                        AnalyticsTracker& analyticsTracker, UserDefaults defaults, QObject* parent = nullptr);

    // Returns at once; the screenshot is handled in a later turn of the event loop.
    void handleNewScreenshot(const QString& path, std::optional<quint32> displayID);
    // Reports "first_screenshot_taken" the first time ever.
    void trackFirstScreenshotIfNeeded(const QString& path);

signals:
    // Show the island on that display (none: the active screen).
    void islandRequested(std::optional<quint32> displayID);
    // The library took the file in: a capture for an onboarding that waits for one.
    void screenshotAdded(const QString& path);
    // A report has been handled.
    void screenshotHandled(const QString& path);
    // The reports of one turn have been handled; the release-test state is due.
    void reportsHandled();

private:
    struct Report
    {
        QString path;
        std::optional<quint32> displayID;
    };

    void scheduleTurn();
    void handleSomePending();

    ScreenshotStore& m_store;
    OrriloReleaseTestDiagnostics& m_releaseTestDiagnostics;
    AnalyticsTracker& m_analyticsTracker;
    UserDefaults m_defaults;
    QSet<QString> m_inFlightScreenshotPaths;
    QList<Report> m_pending;
    qsizetype m_nextPending = 0;
    bool m_isTurnScheduled = false;
};
