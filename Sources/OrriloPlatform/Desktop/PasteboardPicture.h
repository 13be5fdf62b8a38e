#pragma once

#include "OrriloPlatform/Imaging/ImageFileEncodings.h"

#include <QHash>
#include <QList>
#include <QMimeData>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QThreadPool;

// The clipboard's data for one image file that was checked to read as an image: the file's own
// bytes for its own format, every other image format encoded off the GUI thread when asked for
// (prepare()), and the data set on it as on any QMimeData (the file's URL). Only the file's own
// bytes are kept: an encoding lives as long as the pastes that carry it, and pastes of one format
// at the same time share one. The GUI thread never decodes or encodes here: a format not at hand
// reads as empty. GUI thread only.
class PasteboardPicture : public QMimeData
{
    Q_OBJECT

public:
    using Bytes = std::shared_ptr<const QByteArray>;

    PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked);
    // Runs what waits for an encoding still under way.
    ~PasteboardPicture() override;

    // The image formats offered and not found to fail, PNG first, then the rest of the data.
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    bool isImageType(const QString& mimeType) const;
    // The image format the file's own bytes are in; empty when it is none of those offered.
    QString ownType() const { return m_ownType; }
    // Hands `done`, on the GUI thread, the bytes of the image format: the file's own at once, an
    // encoding that other pastes still carry, or one made off the GUI thread; null when the format
    // fails or the picture goes first. The caller keeps the bytes as long as it needs them.
    using Done = std::function<void(Bytes bytes)>;
    void prepare(const QString& mimeType, Done done);

    // The threads that check and encode the clipboard's pictures.
    static QThreadPool& threads();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    void finishEncoding(const QString& mimeType, const QByteArray& bytes);

    QString m_path;
    FileChangeStamp m_stamp;
    QString m_ownType;
    QByteArray m_ownBytes;
    // Encodings that pastes still carry; each goes with the last of them.
    QHash<QString, std::weak_ptr<const QByteArray>> m_carried;
    QSet<QString> m_failed;
    QHash<QString, QList<Done>> m_waiting;
};
