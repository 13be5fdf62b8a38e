#include "OrriloPlatform/Desktop/PasteboardPicture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

PasteboardPicture::PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked)
    : m_path(std::move(path)), m_stamp(checked.stamp), m_ownType(std::move(checked.ownType)),
      m_ownBytes(std::move(checked.ownBytes))
{
    if (m_ownType.isEmpty())
        m_ownBytes.clear();
}

PasteboardPicture::~PasteboardPicture()
{
    const auto waiting = std::exchange(m_waiting, {});
    for (const QList<Done>& callbacks : waiting)
        for (const Done& done : callbacks)
            done(nullptr);
}

QThreadPool& PasteboardPicture::threads()
{
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *pool;
}

QStringList PasteboardPicture::formats() const
{
    QStringList list;
    for (const QString& type : ImageFileEncodings::offeredTypes())
        if (!m_failed.contains(type))
            list.append(type);
    return list + QMimeData::formats();
}

bool PasteboardPicture::hasFormat(const QString& mimeType) const
{
    return (isImageType(mimeType) && !m_failed.contains(mimeType)) || QMimeData::hasFormat(mimeType);
}

bool PasteboardPicture::isImageType(const QString& mimeType) const
{
    return ImageFileEncodings::offeredTypes().contains(mimeType);
}

void PasteboardPicture::prepare(const QString& mimeType, Done done)
{
    if (!done)
        done = [](const Bytes&) {};
    if (!m_ownType.isEmpty() && mimeType == m_ownType) {
        // Shares the file's bytes: nothing is copied.
        done(std::make_shared<const QByteArray>(m_ownBytes));
        return;
    }
    if (!isImageType(mimeType) || m_failed.contains(mimeType)) {
        done(nullptr);
        return;
    }
    if (Bytes carried = m_carried.value(mimeType).lock()) {
        done(std::move(carried));
        return;
    }
    QList<Done>& waiting = m_waiting[mimeType];
    const bool underWay = !waiting.isEmpty();
    waiting.append(std::move(done));
    if (underWay)
        return;
    QPointer<PasteboardPicture> self(this);
    threads().start([self, path = m_path, stamp = m_stamp, mimeType] {
        const QByteArray bytes = ImageFileEncodings::encode(path, stamp, mimeType);
        // The pointer is read on the GUI thread only. A picture that left the clipboard meanwhile ran
        // its callbacks as it went.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mimeType, bytes] {
                if (self)
                    self->finishEncoding(mimeType, bytes);
            },
            Qt::QueuedConnection);
    });
}

void PasteboardPicture::finishEncoding(const QString& mimeType, const QByteArray& bytes)
{
    Bytes encoded;
    if (bytes.isEmpty()) {
        m_failed.insert(mimeType);
    } else {
        encoded = std::make_shared<const QByteArray>(bytes);
        m_carried.insert(mimeType, encoded);
    }
    for (const Done& done : m_waiting.take(mimeType))
        done(encoded);
}

QVariant PasteboardPicture::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!isImageType(mimeType))
        return QMimeData::retrieveData(mimeType, type);
    return mimeType == m_ownType ? m_ownBytes : QByteArray();
}
