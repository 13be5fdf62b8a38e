#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <optional>

namespace ImageFileCompleteness {
namespace {

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray jpegStart("\xff\xd8", 2);
// A PNG of this many chunks is no screenshot being written: past it, the walk stops and trusts it.
constexpr int maximumPngChunks = 1 << 20;
// Padding a writer may leave after a JPEG's end marker.
constexpr qint64 jpegTailBytes = 4096;

bool isPrefixOf(const QByteArray& head, const QByteArray& signature)
{
    return !head.isEmpty() && head.size() < signature.size() && signature.startsWith(head);
}

QByteArray readAt(QFile& file, qint64 offset, qint64 count)
{
    if (!file.seek(offset))
        return {};
    return file.read(count);
}

bool isWholePng(QFile& file, qint64 size)
{
    qint64 offset = pngSignature.size();
    for (int chunk = 0; chunk < maximumPngChunks; ++chunk) {
        const QByteArray header = readAt(file, offset, 8);
        if (header.size() != 8)
            return false;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        // Beyond the format's limit: a damaged file, not one being written.
        if (length > 0x7fffffffu)
            return true;
        offset += 8 + qint64(length) + 4;
        if (offset > size)
            return false;
        if (header.mid(4) == "IEND")
            return true;
    }
    return true;
}

// The offset of the start-of-scan marker, reached through the segments before it; none when the
// file ends first. -1 when the headers make no sense (a damaged file).
std::optional<qint64> jpegScanStart(QFile& file, qint64 size)
{
    qint64 offset = jpegStart.size();
    while (offset < size) {
        const QByteArray marker = readAt(file, offset, 2);
        if (marker.size() != 2)
            return std::nullopt;
        if (quint8(marker[0]) != 0xff)
            return -1;
        const quint8 code = quint8(marker[1]);
        if (code == 0xff) {
            // Fill byte before a marker.
            offset += 1;
            continue;
        }
        if (code == 0xda)
            return offset;
        if (code == 0xd9)
            return -1;
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7)) {
            offset += 2;
            continue;
        }
        const QByteArray length = readAt(file, offset + 2, 2);
        if (length.size() != 2)
            return std::nullopt;
        offset += 2 + qFromBigEndian<quint16>(length.constData());
    }
    return std::nullopt;
}

bool isWholeJpeg(QFile& file, qint64 size)
{
    const std::optional<qint64> scan = jpegScanStart(file, size);
    if (!scan)
        return false;
    if (*scan < 0)
        return true;
    const qint64 tailStart = std::max(*scan + 2, size - jpegTailBytes);
    QByteArray tail = readAt(file, tailStart, size - tailStart);
    while (tail.endsWith('\0'))
        tail.chop(1);
    return tail.endsWith(QByteArray("\xff\xd9", 2));
}

} // namespace

bool isWhole(const QString& path)
{
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return true;
    const qint64 size = file->size();
    const QByteArray head = file->read(pngSignature.size());
    if (isPrefixOf(head, pngSignature) || isPrefixOf(head, jpegStart))
        return false;
    if (head.startsWith(pngSignature))
        return isWholePng(*file, size);
    if (head.startsWith(jpegStart))
        return isWholeJpeg(*file, size);
    return true;
}

} // namespace ImageFileCompleteness
