#include "UI/Island/Preview/PreviewImageSource.h"

#include "OrriloPlatform/Runtime/ThreadPriority.h"
#include "Services/ScreenshotStore.h"

#include <QPointer>

namespace {

constexpr int keptUnreadableFiles = 16;

} // namespace

PreviewImageSource::PreviewImageSource(QObject* parent) : QObject(parent)
{
    // One read at a time: the newest request wins, older ones are skipped.
    m_pool.setMaxThreadCount(1);
}

PreviewImageSource::~PreviewImageSource()
{
    ++*m_generation;
    m_pool.waitForDone();
}

bool PreviewImageSource::thumbnailCovers(const QImage& thumbnail, QSize boundPixels)
{
    if (thumbnail.isNull())
        return false;
    const QSize needed = thumbnail.size().scaled(boundPixels, Qt::KeepAspectRatio);
    // Within a couple of percent the difference does not show.
    return thumbnail.width() >= needed.width() * 0.98;
}

PreviewImageSource::Picture PreviewImageSource::picture(const ScreenshotItem& item,
                                                        const std::optional<QImage>& decodedThumbnail,
                                                        QSize boundPixels)
{
    const QImage thumbnail = decodedThumbnail.value_or(QImage());
    const FileChangeStamp stamp = FileChangeStamp::of(item.fileURL);
    if (!stamp.isRegularFile)
        return {thumbnail, thumbnail.isNull() ? Status::unreadable : Status::ready};
    if (thumbnailCovers(thumbnail, boundPixels) || boundPixels.isEmpty())
        return {thumbnail, thumbnail.isNull() ? Status::unreadable : Status::ready};

    const Key key{item.fileURL, stamp, boundPixels};
    for (qsizetype i = 0; i < m_reads.size(); ++i) {
        if (m_reads[i].first == key) {
            // Most recently used first.
            m_reads.move(i, 0);
            return {m_reads.first().second, Status::ready};
        }
    }
    for (const Key& unreadable : std::as_const(m_unreadable))
        if (unreadable.sameFile(key))
            return {thumbnail, thumbnail.isNull() ? Status::unreadable : Status::ready};

    startRead(key);
    return {thumbnail, thumbnail.isNull() ? Status::pending : Status::ready};
}

void PreviewImageSource::startRead(const Key& key)
{
    if (m_inFlight == key)
        return;
    m_inFlight = key;
    const quint64 generation = ++*m_generation;
    std::shared_ptr<std::atomic<quint64>> current = m_generation;
    QPointer<PreviewImageSource> weakSelf(this);
    m_pool.start([weakSelf, current, generation, key] {
        // Overtaken by a newer request before it began: not worth reading any more.
        if (current->load() != generation)
            return;
        // The thumbnail is on the card meanwhile: the sharper picture gives way to the interface.
        ThreadPriority::makeCurrentThreadBackground();
        // Framed like the library's thumbnail, only larger, so the card looks the same at every size.
        const QSize frame = QSize(ScreenshotStore::thumbnailWidth, ScreenshotStore::thumbnailHeight)
                                .scaled(key.bound, Qt::KeepAspectRatio);
        const QImage image = ScreenshotStore::makeThumbnail(key.path, {}, frame).value_or(QImage());
        QMetaObject::invokeMethod(
            weakSelf.data(),
            [weakSelf, key, image] {
                if (weakSelf)
                    weakSelf->finishRead(key, image);
            },
            Qt::QueuedConnection);
    });
}

void PreviewImageSource::finishRead(const Key& key, const QImage& image)
{
    if (m_inFlight == key)
        m_inFlight.reset();
    if (image.isNull()) {
        m_unreadable.prepend(key);
        while (m_unreadable.size() > keptUnreadableFiles)
            m_unreadable.removeLast();
    } else {
        m_reads.prepend({key, image});
        while (m_reads.size() > keptReads)
            m_reads.removeLast();
    }
    emit pictureReady(key.path);
}

void PreviewImageSource::waitForReads() { m_pool.waitForDone(); }
