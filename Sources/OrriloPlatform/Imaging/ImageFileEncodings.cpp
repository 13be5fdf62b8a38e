#include "OrriloPlatform/Imaging/ImageFileEncodings.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace ImageFileEncodings {
namespace {

// The offered type the bytes are in; empty when none is.
QString typeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return {};
    for (const QString& type : offeredTypes())
        if (QImageWriter::imageFormatsForMimeType(type.toLatin1()).contains(format))
            return type;
    return {};
}

} // namespace

QStringList offeredTypes()
{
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
    checked.stamp = FileChangeStamp::of(path);
    if (!checked.stamp.isRegularFile)
        return std::nullopt;
    // Bytes that would decode past the limit are no image here anyway.
    if (const RegularFile::ReadResult read = RegularFile::read(path, ImageLoader::allocationLimitBytes())) {
        checked.ownType = typeOf(*read.contents);
        if (!checked.ownType.isEmpty())
            checked.ownBytes = *read.contents;
    }
    if (!ImageLoader::load(path) || FileChangeStamp::of(path) != checked.stamp)
        return std::nullopt;
    return checked;
}

QByteArray encode(const QString& path, const FileChangeStamp& stamp, const QString& type)
{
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
