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

// The clipboard's data for one image file whose header reads as an image: every image format is
// offered from the start, the file's own bytes for its own format (read off the GUI thread as soon
// as the picture is made), every other format encoded off the GUI thread when asked for
// (prepare()), and the data set on it as on any QMimeData (the file's URL). Only the file's own
// bytes are kept: an encoding lives as long as the pastes that carry it, and pastes of one format
// at the same time share one. The GUI thread never reads the file whole, decodes or encodes here:
// a format not at hand reads as empty. A format that fails (the file changed or does not decode) is
// offered no more. GUI thread only.
class PasteboardPicture : public QMimeData
{
    Q_OBJECT

public:
    using Bytes = std::shared_ptr<const QByteArray>;

    PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked);
    // The same picture again, without the other data: the bytes read already are shared.
    PasteboardPicture* pictureAlone() const;
    // Runs what waits for bytes still under way.
    ~PasteboardPicture() override;

    // The time of the copy (which Qt answers), the image format of the file's own bytes, the rest of
    // the data, then the other image formats offered (PNG first); none found to fail.
    QStringList formats() const override;
    // The target of the time of the copy, which no program pastes.
    static QString timestampTarget();
    bool hasFormat(const QString& mimeType) const override;

    bool isImageType(const QString& mimeType) const;
    // The image format the file's own bytes are in; empty when it is none of those offered.
    QString ownType() const { return m_ownType; }
    // Hands `done`, on the GUI thread, the bytes of the image format: the file's own once read, an
    // encoding that other pastes still carry, or one made off the GUI thread; null when the format
    // fails or the picture goes first. The caller keeps the bytes as long as it needs them.
    using Done = std::function<void(Bytes bytes)>;
    void prepare(const QString& mimeType, Done done);

    // The threads that read and encode the clipboard's pictures.
    static QThreadPool& threads();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked, Bytes ownBytes);
    void finish(const QString& mimeType, const std::optional<QByteArray>& bytes);

    QString m_path;
    FileChangeStamp m_stamp;
    QString m_ownType;
    // The file's own bytes, once read.
    Bytes m_ownBytes;
    // Encodings that pastes still carry; each goes with the last of them.
    QHash<QString, std::weak_ptr<const QByteArray>> m_carried;
    QSet<QString> m_failed;
    QHash<QString, QList<Done>> m_waiting;
};
