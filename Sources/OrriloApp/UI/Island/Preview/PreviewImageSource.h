#pragma once

#include "Models/ScreenshotItem.h"
#include "OrriloPlatform/Files/FileChangeStamp.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

// The picture the preview card shows for a screenshot. The item's thumbnail serves at once; where
// the card is larger than the thumbnail, the file is read in the background at the card's size
// (never kept at full size), framed like the thumbnail, and the sharp picture replaces it when
// ready. Only the last few of those
// reads are kept. A read that is overtaken by a newer request is skipped, so stepping quickly
// through the library never queues work behind the picture in front. GUI thread only.
class PreviewImageSource : public QObject
{
    Q_OBJECT

public:
    enum class Status {
        // The image is the best there is for now (a sharper one may follow).
        ready,
        // No image yet: the file is being read.
        pending,
        // Nothing to show: no thumbnail and the file does not read as an image (or is gone).
        unreadable,
    };

    struct Picture
    {
        QImage image;
        Status status = Status::unreadable;
    };

    static constexpr int keptReads = 3;

    explicit PreviewImageSource(QObject* parent = nullptr);
    ~PreviewImageSource() override;

    // The picture of `item`, whose thumbnail is `thumbnail` when it is decoded, for a space of
    // `boundPixels` device pixels.
    Picture picture(const ScreenshotItem& item, const std::optional<QImage>& thumbnail, QSize boundPixels);
    // Waits until the reads started so far have run (their results still arrive through the
    // event loop).
    void waitForReads();

signals:
    // A read finished (with a picture or without); ask again for the new picture.
    void pictureReady(const QString& fileURL);

private:
    struct Key
    {
        QString path;
        // The file as it was asked for: written again in place or replaced by a rename, it is
        // another picture.
        FileChangeStamp stamp;
        QSize bound;

        bool sameFile(const Key& other) const { return path == other.path && stamp == other.stamp; }
        bool operator==(const Key&) const = default;
    };

    static bool thumbnailCovers(const QImage& thumbnail, QSize boundPixels);
    void startRead(const Key& key);
    void finishRead(const Key& key, const QImage& image);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    std::optional<Key> m_inFlight;
    QList<std::pair<Key, QImage>> m_reads;
    QList<Key> m_unreadable;
};
