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
    QList<OrriloReleaseTestDiagnostics::Event> events;
    // The reports this turn handles, with the paths they hold until the turn is over.
    QList<std::pair<QString, QString>> handled;
    QSet<QString> handledKeys;
    std::optional<quint32> lastDisplayID;
    // The library announces the turn's screenshots together, once they are all in.
    std::optional<ScreenshotStore::ChangeBatch> storeChanges;
    storeChanges.emplace(m_store);
    for (int taken = 0; m_nextPending < m_pending.size() && taken < maximumReportsPerTurn
                        && (taken == 0 || turn.elapsed() < turnBudgetMilliseconds);
         ++taken) {
        const Report report = std::move(m_pending[m_nextPending++]);
        const QString key = FilePaths::standardized(report.path);
        // Held by a turn this one runs inside of (the event loop ran again while the island was
        // asked for); the same file twice within this turn is two reports.
        if (m_inFlightScreenshotPaths.contains(key) && !handledKeys.contains(key)) {
            events.append({QStringLiteral("screenshot_duplicate_ignored"), {{QStringLiteral("path"), key}}});
            continue;
        }
        handledKeys.insert(key);
        m_inFlightScreenshotPaths.insert(key);
        const bool added = m_store.ingestScreenshot(report.path, report.displayID);
        // Only a screenshot the library took counts as a capture and as the first screenshot ever; a
        // bogus path handed in by a test driver must not use them up.
        if (added) {
            emit screenshotAdded(report.path);
            trackFirstScreenshotIfNeeded(report.path);
        }
        events.append({QStringLiteral("screenshot_detected"), {{QStringLiteral("path"), report.path}}});
        handled.append({report.path, key});
        lastDisplayID = report.displayID;
    }
    storeChanges.reset();
    if (m_nextPending < m_pending.size()) {
        // The rest in a later turn: input and drawing come first.
        scheduleTurn();
    } else {
        m_pending.clear();
        m_nextPending = 0;
    }

    // Once for the turn: the island shows the newest of its screenshots.
    if (!handled.isEmpty())
        emit islandRequested(lastDisplayID);
    m_releaseTestDiagnostics.record(events);
    for (const auto& [path, key] : std::as_const(handled)) {
        emit screenshotHandled(path);
        m_inFlightScreenshotPaths.remove(key);
    }
    if (!handled.isEmpty())
        emit reportsHandled();
}

void NewScreenshotIntake::trackFirstScreenshotIfNeeded(const QString& path)
{
    if (SettingsTable::firstScreenshotTracked.isSet(m_defaults))
        return;
    // Written before the event is sent, so it is reported at most once.
    SettingsTable::firstScreenshotTracked.set(m_defaults);
    m_analyticsTracker.track(AnalyticsEventName::firstScreenshotTaken, {{QStringLiteral("path"), path}});
}
