#include "OrriloPlatform/Desktop/PasteboardPicture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

PasteboardPicture::PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked)
    : PasteboardPicture(std::move(path), std::move(checked), nullptr)
{
}

PasteboardPicture::PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked, Bytes ownBytes)
    : m_path(std::move(path)), m_stamp(checked.stamp), m_ownType(std::move(checked.ownType)),
      m_ownBytes(std::move(ownBytes))
{
    if (m_ownType.isEmpty() || m_ownBytes)
        return;
    // Read at once: a paste usually follows the copy within moments.
    m_waiting.insert(m_ownType, {});
    QPointer<PasteboardPicture> self(this);
    threads().start([self, path = m_path, stamp = m_stamp, type = m_ownType] {
        const std::optional<QByteArray> bytes = ImageFileEncodings::ownBytes(path, stamp);
        // The pointer is read on the GUI thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, type, bytes] {
                if (self)
                    self->finish(type, bytes);
            },
            Qt::QueuedConnection);
    });
}

PasteboardPicture* PasteboardPicture::pictureAlone() const
{
    auto* alone = new PasteboardPicture(m_path, ImageFileEncodings::CheckedFile{m_stamp, m_ownType}, m_ownBytes);
    alone->m_failed = m_failed;
    return alone;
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
    // Xfce's clipboard keeper (xfce4-clipman) reads every target of a copy in turn and, once the
    // program that copied has quit, offers all it read but the first: the first is one it may lose,
    // the time of the copy, which the toolkit itself answers and no program pastes. What is at hand
    // comes next, the encodings last, so that a keeper cut short by a quit has the rest.
    QStringList list{timestampTarget()};
    if (!m_ownType.isEmpty() && !m_failed.contains(m_ownType))
        list.append(m_ownType);
    list += QMimeData::formats();
    for (const QString& type : ImageFileEncodings::offeredTypes())
        if (type != m_ownType && !m_failed.contains(type))
            list.append(type);
    return list;
}

bool PasteboardPicture::hasFormat(const QString& mimeType) const
{
    return (isImageType(mimeType) && !m_failed.contains(mimeType)) || QMimeData::hasFormat(mimeType);
}

QString PasteboardPicture::timestampTarget() { return QStringLiteral("TIMESTAMP"); }

bool PasteboardPicture::isImageType(const QString& mimeType) const
{
    return ImageFileEncodings::offeredTypes().contains(mimeType);
}

void PasteboardPicture::prepare(const QString& mimeType, Done done)
{
    if (!done)
        done = [](const Bytes&) {};
    if (!isImageType(mimeType) || m_failed.contains(mimeType)) {
        done(nullptr);
        return;
    }
    if (mimeType == m_ownType && m_ownBytes) {
        done(m_ownBytes);
        return;
    }
    if (Bytes carried = m_carried.value(mimeType).lock()) {
        done(std::move(carried));
        return;
    }
    // The file's own bytes are under way from the start.
    const bool underWay = m_waiting.contains(mimeType);
    m_waiting[mimeType].append(std::move(done));
    if (underWay)
        return;
    QPointer<PasteboardPicture> self(this);
    threads().start([self, path = m_path, stamp = m_stamp, mimeType] {
        QByteArray bytes = ImageFileEncodings::encode(path, stamp, mimeType);
        // A picture that left the clipboard meanwhile ran its callbacks as it went.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mimeType, bytes = bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(bytes))] {
                if (self)
                    self->finish(mimeType, bytes);
            },
            Qt::QueuedConnection);
    });
}

void PasteboardPicture::finish(const QString& mimeType, const std::optional<QByteArray>& bytes)
{
    Bytes made;
    if (!bytes) {
        m_failed.insert(mimeType);
    } else if (mimeType == m_ownType) {
        made = m_ownBytes = std::make_shared<const QByteArray>(*bytes);
    } else {
        made = std::make_shared<const QByteArray>(*bytes);
        m_carried.insert(mimeType, made);
    }
    for (const Done& done : m_waiting.take(mimeType))
        done(made);
}

QVariant PasteboardPicture::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!isImageType(mimeType))
        return QMimeData::retrieveData(mimeType, type);
    return mimeType == m_ownType && m_ownBytes ? *m_ownBytes : QByteArray();
}
