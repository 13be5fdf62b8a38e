#pragma once

#include "EventLogFollower.h"
#include "FolderChangeWait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <algorithm>
#include <csignal>
#include <optional>

// The real bundle started for a benchmark with the release-test harness on, its event log followed
// as it grows. Its waits sleep: they follow the log through inotify. The bundle ends with the object.
class BundleRun
{
public:
    // `diagnostics`: the harness's folder that `environment` names; it must exist.
    BundleRun(const QProcessEnvironment& environment, const QString& diagnostics,
              const QString& executable = QStringLiteral(ORRILO_BUNDLE_EXECUTABLE))
        : m_logChanges(diagnostics), m_events(diagnostics + QStringLiteral("/events.jsonl"))
    {
        m_clock.start();
        m_app.setProcessEnvironment(environment);
        m_app.setStandardErrorFile(QProcess::nullDevice());
        m_app.start(executable, {});
        m_started = m_app.waitForStarted();
    }
    ~BundleRun()
    {
        if (!m_started)
            return;
        ::kill(pid_t(m_app.processId()), SIGTERM);
        m_app.waitForFinished(10000);
    }
    BundleRun(const BundleRun&) = delete;
    BundleRun& operator=(const BundleRun&) = delete;

    bool isStarted() const { return m_started; }
    qint64 processId() const { return m_app.processId(); }
    // Nanoseconds on the benchmark's clock, which started with the bundle.
    qint64 now() const { return m_clock.nsecsElapsed(); }

    // Until the second launch phase has finished (its request check is recorded).
    bool waitUntilReady(int milliseconds)
    {
        return waitUntil([&] { return m_events.isReady(); }, milliseconds);
    }
    // When the path's "screenshot_detected" record appeared, on now()'s clock; none when it did not
    // within the time.
    std::optional<qint64> waitForDetection(const QString& path, int milliseconds)
    {
        waitUntil([&] { return m_events.detectedAt(path).has_value(); }, milliseconds);
        return m_events.detectedAt(path);
    }

private:
    template <typename Condition>
    bool waitUntil(Condition condition, int milliseconds)
    {
        QElapsedTimer deadline;
        deadline.start();
        for (m_events.poll(m_clock); !condition() && deadline.elapsed() < milliseconds; m_events.poll(m_clock))
            m_logChanges.wait(int(std::max<qint64>(1, milliseconds - deadline.elapsed())));
        return condition();
    }

    FolderChangeWait m_logChanges;
    EventLogFollower m_events;
    QElapsedTimer m_clock;
    QProcess m_app;
    bool m_started = false;
};
