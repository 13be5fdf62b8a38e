#include "OrriloPlatform/Desktop/Pasteboard.h"

#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Desktop/X11Connection.h"
#include "OrriloPlatform/Desktop/X11EventWait.h"
#include "OrriloPlatform/Desktop/X11PictureRequests.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <memory>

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

void addFiles(QMimeData* data, const QStringList& filePaths)
{
    if (!filePaths.isEmpty()) {
        QList<QUrl> urls;
        QByteArray copiedFiles("copy");
        for (const QString& path : filePaths) {
            // A name that is no UTF-8 is named by its own bytes, which other programs open.
            const QUrl url = PathEncoding::fileUrl(QFileInfo(path).absoluteFilePath());
            urls.append(url);
            copiedFiles += '\n' + url.toEncoded();
        }
        data->setUrls(urls);
        data->setData(copiedFilesType, copiedFiles);
    }
}

QMimeData* mimeDataFor(const std::optional<QImage>& image, const QStringList& filePaths)
{
    QMimeData* data = image && !image->isNull() ? new PasteboardMimeData(*image) : new QMimeData;
    addFiles(data, filePaths);
    return data;
}

// Whether the X server now names this application the clipboard's owner. Without X11 the clipboard
// lives in the application and every write takes. A refused write by the owner itself would leave
// it the owner; that takes a time ahead of the server's, which X11TimestampGuard never lets in.
bool ownsClipboard()
{
    if (!X11Connection::connection())
        return true;
    return X11Connection::isOwnWindow(
        X11Connection::selectionOwner(X11Connection::atom(QByteArrayLiteral("CLIPBOARD"))));
}

// Brings the application's time up to the server's current time: the server dates a change to a
// window of the application's own, and Qt takes the time of that notice as its own.
bool catchUpWithServerTime()
{
    xcb_connection_t* c = X11Connection::connection();
    const xcb_window_t window = X11Connection::createHelperWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
    if (!c || window == XCB_NONE)
        return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, X11Connection::atom(QByteArrayLiteral("_ORRILO_SERVER_TIME")),
                        XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(c);
    const bool noticed = X11EventWait::until(
        [window](const xcb_generic_event_t& event) {
            return (event.response_type & ~0x80) == XCB_PROPERTY_NOTIFY
                   && reinterpret_cast<const xcb_property_notify_event_t&>(event).window == window;
        },
        std::chrono::seconds(1));
    X11Connection::destroyWindow(window);
    return noticed;
}

// Puts the data `make` gives on the clipboard, replacing what was there; the data now on it, null
// when the display server kept another owner. A refused write is tried once more, dated with the
// server's current time, and a second refusal is logged.
QMimeData* take(const std::function<QMimeData*()>& make)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QMimeData* data = make();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (ownsClipboard())
        return data;
    // The server ignores an owner dated before the clipboard last changed hands, or after its own
    // clock: once more, dated with the server's current time.
    if (catchUpWithServerTime()) {
        data = make();
        clipboard->setMimeData(data, QClipboard::Clipboard);
        if (ownsClipboard())
            return data;
    }
    SystemLog::log(QStringLiteral("Failed to copy to the clipboard: the X server kept another owner"));
    return nullptr;
}

} // namespace

namespace Pasteboard {

void clearContents() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

bool write(const std::optional<QImage>& image, const QStringList& filePaths)
{
    return take([&] { return mimeDataFor(image, filePaths); }) != nullptr;
}

bool writeFiles(const QStringList& filePaths)
{
    // The header tells, without a decode, whether the one file goes as a picture too.
    const std::optional<ImageFileEncodings::CheckedFile> checked =
        filePaths.size() == 1 ? ImageFileEncodings::check(filePaths.first()) : std::nullopt;
    if (!checked)
        return take([&] { return mimeDataFor(std::nullopt, filePaths); }) != nullptr;
    auto* picture = qobject_cast<PasteboardPicture*>(take([&] {
        auto* data = new PasteboardPicture(filePaths.first(), *checked);
        addFiles(data, filePaths);
        return data;
    }));
    if (picture)
        X11PictureRequests::follow(picture);
    return picture != nullptr;
}

bool writePictureAlone(const QString& marker)
{
    const auto* picture =
        qobject_cast<const PasteboardPicture*>(QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard));
    if (!picture || !ownsClipboard())
        return false;
    // Made before the first write, which lets go of the picture there.
    const std::unique_ptr<PasteboardPicture> alone(picture->pictureAlone());
    auto* written = qobject_cast<PasteboardPicture*>(take([&] {
        PasteboardPicture* data = alone->pictureAlone();
        data->setData(marker, QByteArray());
        return data;
    }));
    if (written)
        X11PictureRequests::follow(written);
    return written != nullptr;
}

void waitForPictures()
{
    PasteboardPicture::threads().waitForDone();
    QCoreApplication::sendPostedEvents();
}

} // namespace Pasteboard
