#include "OrriloPlatform/Desktop/PasteboardPicture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

PasteboardPicture::PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked)
    : m_path(std::move(path)), m_stamp(checked.stamp)
{
    if (!checked.ownType.isEmpty())
        m_encoded.insert(checked.ownType, std::move(checked.ownBytes));
}

PasteboardPicture::~PasteboardPicture()
{
    const auto waiting = std::exchange(m_waiting, {});
    for (const QList<Done>& callbacks : waiting)
        for (const Done& done : callbacks)
            done(false);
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

QStringList PasteboardPicture::readyImageTypes() const
{
    QStringList list;
    for (const QString& type : ImageFileEncodings::offeredTypes())
        if (m_encoded.contains(type))
            list.append(type);
    return list;
}

void PasteboardPicture::prepare(const QString& mimeType, Done done)
{
    if (!done)
        done = [](bool) {};
    if (!isImageType(mimeType) || isReady(mimeType) || m_failed.contains(mimeType)) {
        done(isReady(mimeType));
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
    if (bytes.isEmpty())
        m_failed.insert(mimeType);
    else
        m_encoded.insert(mimeType, bytes);
    for (const Done& done : m_waiting.take(mimeType))
        done(!bytes.isEmpty());
}

QVariant PasteboardPicture::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!isImageType(mimeType))
        return QMimeData::retrieveData(mimeType, type);
    return m_encoded.value(mimeType);
}
