/*
 * Reads a growing log file incrementally: each poll reads only the bytes appended since the
 * previous one and cuts them into records wherever "\n}\n" appears, so it expects JSON objects
 * that end with a closing brace on a line of its own. A record named screenshot_detected stores
 * the clock's elapsed nanoseconds under its metadata path, and release_test_request_check sets the
 * ready flag. Callers poll repeatedly, then ask isReady or detectedAt.
 */
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <optional>

// Follows the event log as it grows and notes when each detected path first appears.
class EventLogFollower
{
public:
    explicit EventLogFollower(QString path) : m_path(std::move(path)) {}

    void poll(const QElapsedTimer& clock)
    {
        QFile file(m_path);
        // A missing file, or one no longer than what was already read, yields nothing.
        if (!file.open(QIODevice::ReadOnly) || file.size() <= m_offset)
            return;
        file.seek(m_offset);
        const QByteArray added = file.readAll();
        m_offset += added.size();
        m_pending += added;
        qsizetype end;
        while ((end = m_pending.indexOf("\n}\n")) >= 0) {
            // left(end + 2) keeps the closing "\n}" for the parser, and remove drops the
            // terminator as well; a partial record such as a trailing "{" stays pending until a
            // later poll completes it.
            const QJsonObject record = QJsonDocument::fromJson(m_pending.left(end + 2)).object();
            m_pending.remove(0, end + 3);
            // insert replaces an earlier entry, so a path detected twice keeps the later time.
            if (record.value(QStringLiteral("name")).toString() == QLatin1String("screenshot_detected"))
                m_detectedAt.insert(
                    record.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("path")).toString(),
                    clock.nsecsElapsed());
            else if (record.value(QStringLiteral("name")).toString() == QLatin1String("release_test_request_check"))
                m_ready = true;
        }
    }

    bool isReady() const { return m_ready; }
    std::optional<qint64> detectedAt(const QString& path) const
    {
        auto it = m_detectedAt.constFind(path);
        return it == m_detectedAt.cend() ? std::nullopt : std::optional<qint64>(*it);
    }

private:
    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_pending;
    QHash<QString, qint64> m_detectedAt;
    bool m_ready = false;
};
