/*
 * Reads the resolution a PNG, JPEG or TIFF file declares by seeking and reading its structures
 * directly on a QIODevice. The first eight bytes pick a walker: PNG chunks up to the image data,
 * JPEG marker segments up to the first scan, or the first TIFF directory. TiffDirectory also
 * serves the EXIF block inside a JPEG's APP1 segment. Every value passes through validResolution,
 * so zero, negative and non-finite values give none, and near-whole values are snapped.
 */
#include "OrriloPlatform/Imaging/ImageResolution.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {

constexpr double metresPerInch = 0.0254;
constexpr double centimetresPerInch = 2.54;

// A whole number of dots per inch stored per metre comes back slightly off (144 dpi is 5669 dots
// per metre, read back as 143.99): snap values within the rounding of such a store.
double snapped(double dotsPerInch)
{
    const double whole = std::round(dotsPerInch);
    // Half of metresPerInch is the most a whole dots-per-metre store can be off by. For example,
    // 144 dpi is 5669.29 dots per metre, stored as 5669 and read back as 143.9926; that is 0.0074
    // off, within 0.0127, so it becomes 144.
    return std::abs(dotsPerInch - whole) <= 0.5 * metresPerInch + 1e-9 ? whole : dotsPerInch;
}

std::optional<QSizeF> validResolution(double x, double y)
{
    // The negated comparisons also reject NaN, which fails every comparison.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QSizeF(snapped(x), snapped(y));
}

QByteArray readAt(QIODevice& device, qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || !device.seek(offset))
        return {};
    QByteArray bytes = device.read(length);
    // A short read counts as none, so callers that test only for empty never index fixed offsets
    // past the bytes they got.
    return bytes.size() == length ? bytes : QByteArray();
}

std::optional<QSizeF> fromPng(QIODevice& device)
{
    // Starts after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its data
    // and a 4-byte CRC.
    qint64 offset = 8;
    while (true) {
        const QByteArray header = readAt(device, offset, 8);
        if (header.isEmpty())
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        // pHYs must come before the image data.
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;
        if (type == "pHYs") {
            const QByteArray data = readAt(device, offset + 8, 9);
            // A pHYs chunk is exactly 9 bytes: x and y as 32-bit big-endian counts, then the unit
            // byte.
            if (length != 9 || data.isEmpty() || data.at(8) != 1) // 1: dots per metre; 0: aspect ratio only
                return std::nullopt;
            return validResolution(qFromBigEndian<quint32>(data.constData()) * metresPerInch,
                                   qFromBigEndian<quint32>(data.constData() + 4) * metresPerInch);
        }
        // Skips the length, type, data and CRC: a 9-byte chunk moves the offset by 21. A read past
        // the end stops the loop.
        offset += 12 + qint64(length);
    }
}

class TiffDirectory
{
public:
    explicit TiffDirectory(QIODevice& device) : m_device(device) {}

    std::optional<QSizeF> dotsPerInch()
    {
        // A TIFF header is a byte-order mark, the number 42 in that order, then the 32-bit offset
        // of the first directory.
        const QByteArray header = readAt(m_device, 0, 8);
        if (header.startsWith(QByteArray("II*\0", 4)))
            m_littleEndian = true;
        else if (header.startsWith(QByteArray("MM\0*", 4)))
            m_littleEndian = false;
        else
            return std::nullopt;
        const quint32 directoryOffset = u32(header.constData() + 4);
        const QByteArray countBytes = readAt(m_device, directoryOffset, 2);
        if (countBytes.isEmpty())
            return std::nullopt;
        const int count = u16(countBytes.constData());
        // Each entry is 12 bytes: tag, type, count, then a 4-byte value or offset. A directory
        // that runs past the end, or holds no entries, gives none.
        const QByteArray entries = readAt(m_device, qint64(directoryOffset) + 2, qint64(count) * 12);
        if (entries.isEmpty())
            return std::nullopt;

        std::optional<double> x;
        std::optional<double> y;
        int unit = 2; // inches when the tag is absent
        for (int i = 0; i < count; ++i) {
            const char* entry = entries.constData() + i * 12;
            const quint16 tag = u16(entry);
            const quint16 type = u16(entry + 2);
            // These are XResolution, YResolution and ResolutionUnit; a later duplicate tag
            // overwrites an earlier one.
            if (tag == 282 || tag == 283) {
                const std::optional<double> value = rational(type, entry + 8);
                (tag == 282 ? x : y) = value;
            } else if (tag == 296 && type == 3) {
                // A SHORT sits in the first two bytes of the value field in either byte order.
                unit = u16(entry + 8);
            }
        }
        if (!x || !y)
            return std::nullopt;
        // Unit 2 is inches and 3 is centimetres; any other unit gives none. For example, 118.11
        // dots per centimetre × 2.54 = 299.9994, which is snapped to 300.
        if (unit == 2)
            return validResolution(*x, *y);
        if (unit == 3)
            return validResolution(*x * centimetresPerInch, *y * centimetresPerInch);
        return std::nullopt;
    }

private:
    quint16 u16(const char* p) const
    {
        return m_littleEndian ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 u32(const char* p) const
    {
        return m_littleEndian ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }

    // A RATIONAL is two 32-bit values that do not fit the 4-byte field, so the field holds their
    // offset from the TIFF header.
    std::optional<double> rational(quint16 type, const char* valueField)
    {
        if (type != 5) // RATIONAL
            return std::nullopt;
        const QByteArray value = readAt(m_device, u32(valueField), 8);
        if (value.isEmpty())
            return std::nullopt;
        const quint32 denominator = u32(value.constData() + 4);
        if (denominator == 0)
            return std::nullopt;
        return double(u32(value.constData())) / denominator;
    }

    QIODevice& m_device;
    // Set by dotsPerInch() before u16() or u32() reads anything.
    bool m_littleEndian = true;
};

std::optional<QSizeF> fromJpeg(QIODevice& device)
{
    std::optional<QSizeF> jfif;
    std::optional<QSizeF> exif;
    // Starts after the start-of-image marker.
    qint64 offset = 2;
    while (true) {
        const QByteArray marker = readAt(device, offset, 2);
        if (marker.isEmpty() || quint8(marker.at(0)) != 0xFF)
            break;
        const quint8 code = quint8(marker.at(1));
        if (code == 0xFF) { // fill byte
            offset += 1;
            continue;
        }
        // The walk never enters the entropy-coded data after a scan starts.
        if (code == 0xD9 || code == 0xDA) // end of image, start of scan
            break;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) { // markers without a length
            offset += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the payload of length - 2
        // and the step of 2 + length.
        const QByteArray lengthBytes = readAt(device, offset + 2, 2);
        if (lengthBytes.isEmpty())
            break;
        const int length = qFromBigEndian<quint16>(lengthBytes.constData());
        if (length < 2)
            break;
        if (code == 0xE0 || code == 0xE1) {
            const QByteArray payload = readAt(device, offset + 4, length - 2);
            // After the 5-byte identifier come a 2-byte version, the unit byte at 7, then x and y
            // densities at 8 and 10.
            if (code == 0xE0 && payload.startsWith(QByteArray("JFIF\0", 5)) && payload.size() >= 12) {
                const int units = quint8(payload.at(7));
                const double x = qFromBigEndian<quint16>(payload.constData() + 8);
                const double y = qFromBigEndian<quint16>(payload.constData() + 10);
                if (units == 1)
                    jfif = validResolution(x, y);
                else if (units == 2)
                    jfif = validResolution(x * centimetresPerInch, y * centimetresPerInch);
            } else if (code == 0xE1 && !exif && payload.startsWith(QByteArray("Exif\0\0", 6))) {
                // Only the first EXIF segment is read. Cutting the 6-byte identifier puts the TIFF
                // header at offset 0.
                exif = ImageResolution::dotsPerInchFromExif(payload.mid(6));
            }
        }
        offset += 2 + length;
    }
    // JFIF is preferred. A JFIF with unit 0 leaves jfif empty, so EXIF answers then.
    return jfif ? jfif : exif;
}

} // namespace

namespace ImageResolution {

std::optional<QSizeF> declaredDotsPerInch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return declaredDotsPerInch(file);
}

std::optional<QSizeF> declaredDotsPerInch(QIODevice& device)
{
    const QByteArray signature = readAt(device, 0, 8);
    if (signature == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return fromPng(device);
    if (signature.startsWith("\xFF\xD8"))
        return fromJpeg(device);
    if (signature.startsWith(QByteArray("II*\0", 4)) || signature.startsWith(QByteArray("MM\0*", 4)))
        return TiffDirectory(device).dotsPerInch();
    return std::nullopt;
}

std::optional<QSizeF> dotsPerInchFromExif(const QByteArray& exif)
{
    // QBuffer takes a non-const array, so the block is copied.
    QByteArray bytes = exif;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TiffDirectory(buffer).dotsPerInch();
}

} // namespace ImageResolution
