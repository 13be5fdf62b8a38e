#pragma once

#include "OrriloPlatform/Imaging/ImageFileEncodings.h"

#include <QHash>
#include <QList>
#include <QMimeData>
#include <QSet>
#include <QString>
#include <functional>

class QThreadPool;

// The clipboard's data for one image file that was checked to read as an image: the file's own
// bytes for its own format, every other image format encoded off the GUI thread when asked for
// (prepare()), and the data set on it as on any QMimeData (the file's URL). The GUI thread never
// decodes or encodes here: a format not at hand yet reads as empty. GUI thread only.
class PasteboardPicture : public QMimeData
{
    Q_OBJECT

public:
    PasteboardPicture(QString path, ImageFileEncodings::CheckedFile checked);
    // Runs what waits for an encoding still under way.
    ~PasteboardPicture() override;

    // The image formats offered and not found to fail, PNG first, then the rest of the data.
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    bool isImageType(const QString& mimeType) const;
    bool isReady(const QString& mimeType) const { return m_encoded.contains(mimeType); }
    // The image formats whose bytes are at hand.
    QStringList readyImageTypes() const;
    // Encodes the image format off the GUI thread unless its bytes are at hand or it failed. `done`
    // hears on the GUI thread whether the bytes are at hand: once they are or the encoding failed,
    // or (false) as the picture goes.
    using Done = std::function<void(bool ready)>;
    void prepare(const QString& mimeType, Done done);

    // The threads that check and encode the clipboard's pictures.
    static QThreadPool& threads();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    void finishEncoding(const QString& mimeType, const QByteArray& bytes);

    QString m_path;
    FileChangeStamp m_stamp;
    QHash<QString, QByteArray> m_encoded;
    QSet<QString> m_failed;
    QHash<QString, QList<Done>> m_waiting;
};
