#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

class DispatchQueue;

// Writes "pinned.json" atomically and synced to the disk, on a queue of its own (started at the
// first write), so that a burst of ingests never makes the GUI thread wait for the disk. Writes
// land in the order they were asked for; a write asked for later replaces one that has not begun.
class PinnedListWriter
{
public:
    explicit PinnedListWriter(QString path);
    // Finishes what was asked for.
    ~PinnedListWriter();
    PinnedListWriter(const PinnedListWriter&) = delete;
    PinnedListWriter& operator=(const PinnedListWriter&) = delete;

    // Returns at once.
    void writeLater(const QByteArray& contents);
    // Returns once these contents are on disk (after every earlier write).
    void write(const QByteArray& contents);
    void waitForWrites();

private:
    DispatchQueue& queue();
    void writeNow(const QByteArray& contents);

    const QString m_path;
    std::unique_ptr<DispatchQueue> m_queue;
    QMutex m_mutex;
    std::optional<QByteArray> m_pending; // guarded by m_mutex
};
