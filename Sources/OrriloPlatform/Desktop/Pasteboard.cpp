#include "OrriloPlatform/Desktop/Pasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const QString pngType = QStringLiteral("image/png");
const QString copiedFilesType = QStringLiteral("x-special/gnome-copied-files");

// Encodes the PNG only when someone asks for it: a large screenshot takes a while to compress.
class PasteboardMimeData : public QMimeData
{
public:
    explicit PasteboardMimeData(const QImage& image) : m_image(image) { setImageData(image); }

    QStringList formats() const override
    {
        QStringList list = QMimeData::formats();
        list.prepend(pngType);
        return list;
    }

    bool hasFormat(const QString& mimeType) const override
    {
        return mimeType == pngType || QMimeData::hasFormat(mimeType);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType != pngType)
            return QMimeData::retrieveData(mimeType, type);
        if (m_png.isEmpty()) {
            QBuffer buffer(&m_png);
            buffer.open(QIODevice::WriteOnly);
            m_image.save(&buffer, "PNG");
        }
        return m_png;
    }

private:
    QImage m_image;
    mutable QByteArray m_png;
};

} // namespace

namespace Pasteboard {

void clearContents() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

void write(const std::optional<QImage>& image, const QStringList& filePaths)
{
    QMimeData* data = image && !image->isNull() ? new PasteboardMimeData(*image) : new QMimeData;
    if (!filePaths.isEmpty()) {
        QList<QUrl> urls;
        QByteArray copiedFiles("copy");
        for (const QString& path : filePaths) {
            const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
            urls.append(url);
            copiedFiles += '\n' + url.toEncoded();
        }
        data->setUrls(urls);
        data->setData(copiedFilesType, copiedFiles);
    }
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace Pasteboard
