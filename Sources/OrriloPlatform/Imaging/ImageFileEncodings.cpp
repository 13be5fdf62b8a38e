/*
 * Serves an image file's bytes in the MIME types a paste may ask for, guarding every read with the
 * FileChangeStamp taken when the file was checked. check() stamps the file, judges its format from
 * the header and maps that format to an offered type. ownBytes() and encode() compare the stamp
 * before and after their read, so bytes from a file rewritten in between are dropped rather than
 * served.
 */
#include "OrriloPlatform/Imaging/ImageFileEncodings.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QBuffer>
#include <QImageWriter>

namespace ImageFileEncodings {
namespace {

// The offered type a format Qt reads is in; empty when none is.
QString typeOf(const QByteArray& format)
{
    // Types are tried in offeredTypes() order, so a format that several types write resolves to
    // the earliest one, PNG before the others.
    for (const QString& type : offeredTypes())
        if (QImageWriter::imageFormatsForMimeType(type.toLatin1()).contains(format))
            return type;
    return {};
}

} // namespace

QStringList offeredTypes()
{
    // Built once on the first call and copied out on each call; PNG leads whatever Qt's order, and
    // the contains() test keeps it from appearing twice.
    static const QStringList types = [] {
        QStringList list{QStringLiteral("image/png")};
        for (const QByteArray& type : QImageWriter::supportedMimeTypes())
            if (!list.contains(QString::fromLatin1(type)))
                list.append(QString::fromLatin1(type));
        return list;
    }();
    return types;
}

std::optional<CheckedFile> check(const QString& path)
{
    CheckedFile checked;
    // The stamp is taken before the header is read and compared after it, so a file replaced
    // during the read gives none rather than a type that belongs to other bytes.
    checked.stamp = FileChangeStamp::of(path);
    if (!checked.stamp.isRegularFile)
        return std::nullopt;
    const std::optional<QByteArray> format = ImageLoader::formatByHeader(path);
    if (!format || FileChangeStamp::of(path) != checked.stamp)
        return std::nullopt;
    checked.ownType = typeOf(*format);
    return checked;
}

std::optional<QByteArray> ownBytes(const QString& path, const FileChangeStamp& stamp)
{
    if (FileChangeStamp::of(path) != stamp)
        return std::nullopt;
    // No picture holds more than the decode limit: larger bytes are no screenshot of this screen.
    RegularFile::ReadResult read = RegularFile::read(path, ImageLoader::allocationLimitBytes());
    if (!read || FileChangeStamp::of(path) != stamp)
        return std::nullopt;
    return std::move(*read.contents);
}

QByteArray encode(const QString& path, const FileChangeStamp& stamp, const QString& type)
{
    // The first format Qt lists for the type is the one written; a type Qt does not know gives no
    // formats and so an empty result.
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type.toLatin1());
    if (formats.isEmpty() || FileChangeStamp::of(path) != stamp)
        return {};
    const std::optional<LoadedImage> loaded = ImageLoader::load(path);
    if (!loaded || FileChangeStamp::of(path) != stamp)
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formats.first());
    if (!writer.write(loaded->image))
        return {};
    return bytes;
}

} // namespace ImageFileEncodings
