#pragma once

#include "Services/ThumbnailRenderQueue.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <optional>
#include <utility>

class FileChangeWatch;

// The library's decoded thumbnails, kept only for the pictures that are shown or about to be: the
// selected item's (the island shows it large, and waits for it), the strip's cells on screen, and
// a margin beyond them that a scroll reaches next. Every other picture is dropped and decoded again,
// off the GUI thread, once it is wanted again, so memory does not grow with the history.
//
// The selection's and the shown cells' pictures are decoded at the program's priority, the margin's
// behind everything else. A picture read before its file was whole, or that did not read at all, is
// read again whenever its file changes, until it is read whole. GUI thread only.
class ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    enum class State {
        // The picture is here.
        ready,
        // Not decoded (yet, or no longer).
        pending,
        // The file gave no picture.
        none,
    };

    // Pictures kept at most, wanted or not.
    static constexpr int capacity = 32;
    // Pictures kept beyond the wanted ones, the most recently wanted, for a view that comes back.
    static constexpr int spare = 8;

    explicit ThumbnailCache(ThumbnailRenderQueue::Renderer renderer, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The library's items with their files: everything about other items is forgotten.
    void setLibrary(const QList<std::pair<QUuid, QString>>& files);
    // The item the island shows large and waits for (the selection).
    void setFocus(const std::optional<QUuid>& id);
    // The cells the island's strip shows now or is scrolling to, and those just beyond them.
    void setWanted(const QList<QUuid>& shown, const QList<QUuid>& ahead);
    // The item's file has new bytes: its picture is decoded again. A picture on screen stays until
    // the new one replaces it.
    void reread(const QUuid& id);

    std::optional<QImage> thumbnail(const QUuid& id) const;
    State state(const QUuid& id) const;
    // How many decoded pictures are kept now.
    int keptCount() const { return int(m_kept.size()); }
    // Waits until every render asked for so far has ended, and those their results ask for in turn;
    // their results are taken in here.
    void waitForRendering();

signals:
    // A new picture of the item, or the news that its file gives none.
    void thumbnailChanged(const QUuid& id);

private:
    struct Entry
    {
        QImage image;
        // When the picture was last wanted or made, on a counter.
        quint64 lastUse = 0;
    };

    // Starts what the focus, the shown and the ahead pictures need, drops renders no longer
    // wanted, and lets go of the pictures beyond the kept ones.
    void update();
    void want(const QUuid& id, ThumbnailRenderQueue::Urgency urgency);
    void startRender(const QUuid& id, ThumbnailRenderQueue::Urgency urgency);
    std::optional<ThumbnailRenderQueue::Urgency> wantedUrgency(const QUuid& id) const;
    void store(const QUuid& id, const std::optional<QImage>& thumbnail, bool fileWasWhole);
    void fileChanged(const QString& fileURL);
    void trim();

    ThumbnailRenderQueue* m_queue = nullptr;
    // The files whose pictures are read again when they change.
    FileChangeWatch* m_unsettledFiles = nullptr;
    QHash<QUuid, QString> m_files;
    std::optional<QUuid> m_focus;
    QList<QUuid> m_shown;
    QList<QUuid> m_ahead;
    QHash<QUuid, Entry> m_kept;
    // Kept pictures whose files have new bytes since.
    QSet<QUuid> m_stale;
    QSet<QUuid> m_none;
    QHash<QUuid, ThumbnailRenderQueue::Urgency> m_inFlight;
    quint64 m_useClock = 0;
    // The heaps hand dropped pictures back to the system once a run of drops is over.
    QTimer m_release;
};
