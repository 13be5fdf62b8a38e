#pragma once

#include <QString>
#include <memory>

class DispatchQueue;

// The editor's plain-text trace of what the user does: every line goes to the user's log file
// and to a fallback file in the shared temporary folder, as "<UTC time with milliseconds> <message>".
// One logger serves every editor window of the process; lines are written on its own queue while
// the caller waits, so they never interleave. Failures are silent: the trace is a diagnostic aid.
class EditorInteractionLogger
{
public:
    // Creates the log file's folder (once; a failure is not retried). The label names the writing
    // queue's thread in diagnostics.
    EditorInteractionLogger(const QString& logFilePath, const QString& fallbackLogFilePath,
                            const QString& queueLabel = QStringLiteral("editor.logger"));
    ~EditorInteractionLogger();
    EditorInteractionLogger(const EditorInteractionLogger&) = delete;
    EditorInteractionLogger& operator=(const EditorInteractionLogger&) = delete;

    QString logFilePath() const { return m_logFilePath; }
    QString fallbackLogFilePath() const { return m_fallbackLogFilePath; }

    void log(const QString& message) const;

    // "/tmp/orrilo-editor-interactions.log".
    static QString standardFallbackLogFilePath();
    // "<time> <message>\n" with the time as 2026-03-04T05:06:07.089Z.
    static QByteArray line(const QString& message);

private:
    QString m_logFilePath;
    QString m_fallbackLogFilePath;
    std::unique_ptr<DispatchQueue> m_queue;
};
