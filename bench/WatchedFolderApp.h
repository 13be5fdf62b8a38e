/*
 * Runs Orrilo's bundle executable as a child process inside a fresh temporary root that holds a
 * home, a screenshot folder and a diagnostics folder. The test variables point the app at those
 * folders, and it runs on the offscreen platform. start() and waitForDetection() both poll the
 * event log follower against m_clock. Between polls they wait on the change wait for the
 * diagnostics folder. Detection times come back on the same clock as nanoseconds(), so a caller
 * can read nanoseconds() before writing a file and subtract it from the detection time.
 */
#pragma once

#include "EventLogFollower.h"
#include "FolderChangeWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <optional>

// The real Orrilo.app in a private home, watching a private screenshot folder through the
// release-test harness; its event log is followed as it grows, asleep between changes.
class WatchedFolderApp
{
public:
    // The initializers read m_root, which is declared before m_folder and m_diagnostics, and
    // m_events is built from m_diagnostics, declared before it, so each one exists when it is
    // used.
    WatchedFolderApp()
        : m_folder(m_root.filePath(QStringLiteral("Screenshots"))),
          m_diagnostics(m_root.filePath(QStringLiteral("diagnostics"))),
          m_events(m_diagnostics + QStringLiteral("/events.jsonl"))
    {
        const QString home = m_root.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        QDir().mkpath(m_folder);
        QDir().mkpath(m_diagnostics);
        // Built here rather than in the initializer list, so the folder it is given already exists
        // after mkpath.
        m_logChanges.emplace(m_diagnostics);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), m_folder);
        environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), m_diagnostics);
        environment.insert(QStringLiteral("ORRILO_TEST_DEFAULTS_SUITE"), QStringLiteral("orrilo.bench"));
        environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        m_app.setProcessEnvironment(environment);
        m_app.setStandardErrorFile(QProcess::nullDevice());
        // Started before the app is, so every poll and detection time is measured from
        // construction.
        m_clock.start();
    }
    ~WatchedFolderApp()
    {
        // Only a running app is signalled: it gets SIGTERM and up to ten seconds to exit.
        if (m_app.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_app.processId()), SIGTERM);
        m_app.waitForFinished(10000);
    }
    WatchedFolderApp(const WatchedFolderApp&) = delete;
    WatchedFolderApp& operator=(const WatchedFolderApp&) = delete;

    // Starts the app and waits until it has finished launching.
    bool start(int timeoutMilliseconds = 20000)
    {
        m_app.start(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE), {});
        // Uses QProcess's default wait for the process to start; a program that cannot start makes
        // start() false at once.
        if (!m_app.waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        // Polls once before any wait, so a log that is already ready is seen without sleeping;
        // each wait is given only the time that remains.
        for (m_events.poll(m_clock); !m_events.isReady() && waited.elapsed() < timeoutMilliseconds;
             m_events.poll(m_clock))
            m_logChanges->wait(int(timeoutMilliseconds - waited.elapsed()));
        // False when the log never became ready within the timeout.
        return m_events.isReady();
    }

    QString folder() const { return m_folder; }
    qint64 processId() const { return m_app.processId(); }
    // The clock detections are timed on.
    qint64 nanoseconds() const { return m_clock.nsecsElapsed(); }

    // When the app reported the screenshot, on nanoseconds()'s clock; none when it did not in time.
    std::optional<qint64> waitForDetection(const QString& path, int timeoutMilliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        // Same loop as in start(), but each wait is given at least 1 ms, so a remainder that has
        // just run out never becomes a zero or negative wait.
        for (m_events.poll(m_clock); !m_events.detectedAt(path) && waited.elapsed() < timeoutMilliseconds;
             m_events.poll(m_clock))
            m_logChanges->wait(int(std::max<qint64>(1, timeoutMilliseconds - waited.elapsed())));
        // Asked once more after the loop: the detection time when it arrived, none when the time
        // ran out.
        return m_events.detectedAt(path);
    }

private:
    QTemporaryDir m_root;
    QString m_folder;
    QString m_diagnostics;
    std::optional<FolderChangeWait> m_logChanges;
    QProcess m_app;
    QElapsedTimer m_clock;
    EventLogFollower m_events;
};
