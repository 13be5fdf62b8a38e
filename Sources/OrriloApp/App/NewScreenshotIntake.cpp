#include "App/NewScreenshotIntake.h"

#include "Models/SettingsTable.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/ScreenshotStore.h"
#include "Utilities/FilePaths.h"

#include <QElapsedTimer>

NewScreenshotIntake::NewScreenshotIntake(ScreenshotStore& store, OrriloReleaseTestDiagnostics& releaseTestDiagnostics,
                                         AnalyticsTracker& analyticsTracker, UserDefaults defaults, QObject* parent)
    : QObject(parent), m_store(store), m_releaseTestDiagnostics(releaseTestDiagnostics),
      m_analyticsTracker(analyticsTracker), m_defaults(std::move(defaults))
{
}

void NewScreenshotIntake::handleNewScreenshot(const QString& path, std::optional<quint32> displayID)
{
    m_pending.append(Report{path, displayID});
    scheduleTurn();
}

void NewScreenshotIntake::scheduleTurn()
{
    if (m_isTurnScheduled)
        return;
    m_isTurnScheduled = true;
    QMetaObject::invokeMethod(this, &NewScreenshotIntake::handleSomePending, Qt::QueuedConnection);
}

void NewScreenshotIntake::handleSomePending()
{
    m_isTurnScheduled = false;
    QElapsedTimer turn;
    turn.start();
    for (int handled = 0; m_nextPending < m_pending.size() && handled < maximumReportsPerTurn
                          && (handled == 0 || turn.elapsed() < turnBudgetMilliseconds);
         ++handled) {
        const Report report = std::move(m_pending[m_nextPending++]);
        handleNow(report.path, report.displayID);
    }
    if (m_nextPending < m_pending.size()) {
        // The rest in a later turn: input and drawing come first.
        scheduleTurn();
        return;
    }
    m_pending.clear();
    m_nextPending = 0;
}

void NewScreenshotIntake::handleNow(const QString& path, std::optional<quint32> displayID)
{
    const QString key = FilePaths::standardized(path);
    if (m_inFlightScreenshotPaths.contains(key)) {
        m_releaseTestDiagnostics.record(QStringLiteral("screenshot_duplicate_ignored"),
                                        {{QStringLiteral("path"), key}});
        return;
    }
    m_inFlightScreenshotPaths.insert(key);

    const bool added = m_store.ingestScreenshot(path, displayID);
    emit islandRequested(displayID);
    // Only a screenshot the library took counts as a capture and as the first screenshot ever; a
    // bogus path handed in by a test driver must not use them up.
    if (added) {
        emit screenshotAdded(path);
        trackFirstScreenshotIfNeeded(path);
    }
    m_releaseTestDiagnostics.record(QStringLiteral("screenshot_detected"), {{QStringLiteral("path"), path}});
    emit screenshotHandled(path);
    m_inFlightScreenshotPaths.remove(key);
}

void NewScreenshotIntake::trackFirstScreenshotIfNeeded(const QString& path)
{
    if (SettingsTable::firstScreenshotTracked.isSet(m_defaults))
        return;
    // Written before the event is sent, so it is reported at most once.
    SettingsTable::firstScreenshotTracked.set(m_defaults);
    m_analyticsTracker.track(AnalyticsEventName::firstScreenshotTaken, {{QStringLiteral("path"), path}});
}
