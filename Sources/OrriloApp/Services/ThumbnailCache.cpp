#include "Services/ThumbnailCache.h"

#include "OrriloPlatform/Files/FileChangeWatch.h"
#include "OrriloPlatform/Runtime/ProcessMemory.h"

#include <algorithm>

namespace {

// Long enough for a scroll or a burst to be over, short enough that the memory is back at rest.
constexpr int releaseDelayMilliseconds = 1000;

} // namespace

ThumbnailCache::ThumbnailCache(ThumbnailRenderQueue::Renderer renderer, QObject* parent)
    : QObject(parent), m_queue(new ThumbnailRenderQueue(std::move(renderer), this)),
      m_unsettledFiles(new FileChangeWatch(this))
{
    connect(m_queue, &ThumbnailRenderQueue::rendered, this, &ThumbnailCache::store);
    connect(m_unsettledFiles, &FileChangeWatch::changed, this, &ThumbnailCache::fileChanged);
    m_release.setSingleShot(true);
    m_release.setInterval(releaseDelayMilliseconds);
    connect(&m_release, &QTimer::timeout, this, [] { ProcessMemory::releaseFreedMemory(); });
}

ThumbnailCache::~ThumbnailCache() = default;

void ThumbnailCache::setLibrary(const QList<std::pair<QUuid, QString>>& files)
{
    QHash<QUuid, QString> library;
    library.reserve(files.size());
    QSet<QString> paths;
    for (const auto& [id, fileURL] : files) {
        library.insert(id, fileURL);
        paths.insert(fileURL);
    }
    m_files = std::move(library);
    const auto gone = [&](const QUuid& id) { return !m_files.contains(id); };
    m_kept.removeIf([&](const auto& entry) { return gone(entry.key()); });
    m_stale.removeIf(gone);
    m_none.removeIf(gone);
    m_inFlight.removeIf([&](const auto& entry) { return gone(entry.key()); });
    for (const QString& watched : QSet<QString>(m_unsettledFiles->watchedPaths()))
        if (!paths.contains(watched))
            m_unsettledFiles->unwatch(watched);
    update();
}

void ThumbnailCache::setFocus(const std::optional<QUuid>& id)
{
    if (id == m_focus)
        return;
    m_focus = id;
    update();
}

void ThumbnailCache::setWanted(const QList<QUuid>& shown, const QList<QUuid>& ahead)
{
    if (shown == m_shown && ahead == m_ahead)
        return;
    m_shown = shown;
    m_ahead = ahead;
    update();
}

void ThumbnailCache::reread(const QUuid& id)
{
    if (!m_files.contains(id))
        return;
    m_none.remove(id);
    const std::optional<ThumbnailRenderQueue::Urgency> urgency = wantedUrgency(id);
    if (!urgency) {
        // Nobody shows it: it is read when it is wanted again.
        m_kept.remove(id);
        m_stale.remove(id);
        return;
    }
    if (m_kept.contains(id))
        m_stale.insert(id);
    // Replaces a render of the old bytes that may be under way.
    startRender(id, *urgency);
}

std::optional<QImage> ThumbnailCache::thumbnail(const QUuid& id) const
{
    const auto it = m_kept.constFind(id);
    return it == m_kept.cend() ? std::nullopt : std::optional<QImage>(it->image);
}

ThumbnailCache::State ThumbnailCache::state(const QUuid& id) const
{
    if (m_kept.contains(id))
        return State::ready;
    return m_none.contains(id) ? State::none : State::pending;
}

void ThumbnailCache::waitForRendering() { m_queue->waitForDone(); }

std::optional<ThumbnailRenderQueue::Urgency> ThumbnailCache::wantedUrgency(const QUuid& id) const
{
    if (!m_files.contains(id))
        return std::nullopt;
    if (id == m_focus || m_shown.contains(id))
        return ThumbnailRenderQueue::Urgency::waitedFor;
    if (m_ahead.contains(id))
        return ThumbnailRenderQueue::Urgency::ahead;
    return std::nullopt;
}

void ThumbnailCache::update()
{
    QSet<QUuid> wanted;
    QList<QUuid> order;
    const auto wantAll = [&](const QList<QUuid>& ids, ThumbnailRenderQueue::Urgency urgency) {
        for (const QUuid& id : ids) {
            if (!m_files.contains(id) || wanted.contains(id))
                continue;
            wanted.insert(id);
            order.append(id);
            want(id, urgency);
        }
    };
    // In the order they are waited for: the large picture, the cells on screen, the margin.
    if (m_focus)
        wantAll({*m_focus}, ThumbnailRenderQueue::Urgency::waitedFor);
    wantAll(m_shown, ThumbnailRenderQueue::Urgency::waitedFor);
    wantAll(m_ahead, ThumbnailRenderQueue::Urgency::ahead);
    m_queue->keepOnly(order);
    m_inFlight.removeIf([&](const auto& entry) { return !wanted.contains(entry.key()); });
    trim();
}

void ThumbnailCache::want(const QUuid& id, ThumbnailRenderQueue::Urgency urgency)
{
    if (const auto kept = m_kept.find(id); kept != m_kept.end()) {
        kept->lastUse = ++m_useClock;
        if (!m_stale.contains(id))
            return;
    }
    if (m_none.contains(id))
        return;
    const auto inFlight = m_inFlight.constFind(id);
    // Under way as urgently as it is wanted now: nothing to add. One read ahead that is now waited
    // for starts again at the program's priority.
    if (inFlight != m_inFlight.cend()
        && (*inFlight == ThumbnailRenderQueue::Urgency::waitedFor || urgency == ThumbnailRenderQueue::Urgency::ahead))
        return;
    startRender(id, urgency);
}

void ThumbnailCache::startRender(const QUuid& id, ThumbnailRenderQueue::Urgency urgency)
{
    m_inFlight.insert(id, urgency);
    m_queue->render(m_files.value(id), id, urgency);
}

void ThumbnailCache::store(const QUuid& id, const std::optional<QImage>& thumbnail, bool fileWasWhole)
{
    if (!m_files.contains(id))
        return;
    m_inFlight.remove(id);
    m_stale.remove(id);
    if (thumbnail) {
        m_kept.insert(id, Entry{*thumbnail, ++m_useClock});
        m_none.remove(id);
    } else {
        m_kept.remove(id);
        m_none.insert(id);
    }
    // Read before its writer was done, or not at all: read again once the file changes. A change
    // made before the watch began is caught by one more read once it is in place.
    const QString fileURL = m_files.value(id);
    if (thumbnail && fileWasWhole) {
        m_unsettledFiles->unwatch(fileURL);
    } else if (!m_unsettledFiles->isWatching(fileURL)) {
        m_unsettledFiles->watch(fileURL);
        reread(id);
    }
    emit thumbnailChanged(id);
    trim();
}

void ThumbnailCache::fileChanged(const QString& fileURL)
{
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (it.value() == fileURL) {
            reread(it.key());
            return;
        }
    }
}

void ThumbnailCache::trim()
{
    // The wanted pictures first, then the spare ones, each by their last use.
    QList<std::pair<QUuid, quint64>> unwanted;
    QList<std::pair<QUuid, quint64>> ahead;
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it) {
        const std::optional<ThumbnailRenderQueue::Urgency> urgency = wantedUrgency(it.key());
        if (!urgency)
            unwanted.append({it.key(), it->lastUse});
        else if (*urgency == ThumbnailRenderQueue::Urgency::ahead)
            ahead.append({it.key(), it->lastUse});
    }
    const auto newestFirst = [](const auto& a, const auto& b) { return a.second > b.second; };
    std::sort(unwanted.begin(), unwanted.end(), newestFirst);
    std::sort(ahead.begin(), ahead.end(), newestFirst);
    QList<QUuid> dropped;
    for (qsizetype i = spare; i < unwanted.size(); ++i)
        dropped.append(unwanted[i].first);
    // Over the bound the spare pictures go, then those of the margin, the least recently wanted first.
    qsizetype over = m_kept.size() - dropped.size() - capacity;
    for (qsizetype i = std::min<qsizetype>(spare, unwanted.size()) - 1; over > 0 && i >= 0; --i, --over)
        dropped.append(unwanted[i].first);
    for (qsizetype i = ahead.size() - 1; over > 0 && i >= 0; --i, --over)
        dropped.append(ahead[i].first);
    if (dropped.isEmpty())
        return;
    for (const QUuid& id : std::as_const(dropped)) {
        m_kept.remove(id);
        m_stale.remove(id);
    }
    m_release.start();
}
