/*
 * Writes the pinned list to one path through AtomicFile, on a serial DispatchQueue that is made at
 * first use. writeLater coalesces: m_pending holds the newest contents, and only the call that
 * found it empty posts a task. That task swaps the contents out under the mutex and writes them.
 * write and waitForWrites run synchronously on the same queue, so they return only after every
 * earlier task.
 */
#include "Services/PinnedListWriter.h"

#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QMutexLocker>

PinnedListWriter::PinnedListWriter(QString path) : m_path(std::move(path)) {}

PinnedListWriter::~PinnedListWriter() { waitForWrites(); }

DispatchQueue& PinnedListWriter::queue()
{
    if (!m_queue)
        m_queue = std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.PinnedList"));
    return *m_queue;
}

void PinnedListWriter::writeLater(const QByteArray& contents)
{
    {
        QMutexLocker lock(&m_mutex);
        // A task already posted has not yet taken m_pending, so it will write these newer contents
        // instead; three calls before it runs give one write, of the third.
        const bool queued = m_pending.has_value();
        m_pending = contents;
        if (queued)
            return;
    }
    queue().async([this] {
        std::optional<QByteArray> contents;
        {
            QMutexLocker lock(&m_mutex);
            contents.swap(m_pending);
        }
        if (contents)
            writeNow(*contents);
    });
}

void PinnedListWriter::write(const QByteArray& contents)
{
    // Behind any write still waiting, whose contents are older.
    queue().sync([&] { writeNow(contents); });
}

void PinnedListWriter::waitForWrites()
{
    // Without a queue nothing was ever posted, so there is nothing to wait for.
    if (m_queue)
        m_queue->sync([] {});
}

void PinnedListWriter::writeNow(const QByteArray& contents)
{
    AtomicFile::Options options;
    options.durability = FileDurability::synced;
    QString error;
    if (!AtomicFile::write(m_path, contents, options, &error))
        SystemLog::log(QStringLiteral("Failed to persist pinned items: ") + error);
}
