/*
 * Produces one test picture as many kinds of image file, with helpers to compare the decoded
 * results. write paints the picture, saves a base PNG and runs ImageMagick's convert through
 * convert() to make each kind, checking each PNG's header with pngHeader and the signature of the
 * GIF and WebP content. A kind whose conversion fails is reported as a non-fatal test failure and
 * left out of the returned list. The EXIF-turned JPEG is built without ImageMagick by splicing a
 * segment into Qt's own JPEG output. fullDecode, writeReference, meanChannelDifference and
 * smoothlyScaled let a test compare how each kind is shown against a reference.
 */
#include "ImageKinds.h"

#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace ImageKinds {
namespace {

// Bands of colour, a gradient and a corner mark: wrong pixels, lost colours and a wrong turn all
// show.
QImage picture(QSize size)
{
    // The buffer starts uninitialised, but the gradient below fills every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(44, 62, 80));
    gradient.setColorAt(1, QColor(230, 126, 34));
    painter.fillRect(image.rect(), gradient);
    // The light block sits only in the top-left corner, so a turned or mirrored decode moves it
    // somewhere else.
    painter.fillRect(QRect(0, 0, size.width() / 3, size.height() / 4), QColor(236, 240, 241));
    painter.fillRect(QRect(size.width() / 2, size.height() / 2, size.width() / 4, size.height() / 3),
                     QColor(39, 174, 96));
    return image;
}

// Waits up to 60 s. A timeout or a non-zero exit code adds a non-fatal gtest failure with
// convert's error output and returns false, so the caller skips that kind.
bool convert(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("convert"), arguments);
    const bool finished = process.waitForFinished(60000);
    if (!finished || process.exitCode() != 0)
        ADD_FAILURE() << "convert " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    return finished && process.exitCode() == 0;
}

struct PngHeader
{
    int bitDepth = 0;
    int colourType = -1;
    bool interlaced = false;
    bool transparency = false;
};

// Reads the IHDR fields at fixed offsets: its data starts at byte 16, after the 8-byte signature
// and the 4-byte length and type, with bit depth at 24, colour type at 25 and interlace method at
// 28. 33 bytes cover the signature and the whole IHDR chunk.
PngHeader pngHeader(const QByteArray& png)
{
    PngHeader header;
    // A non-PNG or too short input keeps the defaults (depth 0, colour type -1), which no recipe
    // expects, so the checks report it.
    if (!png.startsWith("\x89PNG") || png.size() < 33)
        return header;
    header.bitDepth = quint8(png.at(24));
    header.colourType = quint8(png.at(25));
    header.interlaced = png.at(28) != 0;
    // Walks the chunks: each has 4 length bytes, 4 type bytes, its data and a 4-byte CRC, hence 12
    // + length. The walk stops when fewer than 8 bytes are left for a chunk header.
    for (qsizetype offset = 8; offset + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + offset);
        if (png.mid(offset + 4, 4) == "tRNS")
            header.transparency = true;
        offset += 12 + length;
    }
    return header;
}

// Little-endian, matching the "II" byte order that the TIFF block in jpegTurnedByExif declares.
QByteArray u16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A JPEG of the picture lying on its side, with the EXIF orientation 6 (turn a quarter clockwise to
// show) that makes it upright again.
QByteArray jpegTurnedByExif(const QImage& upright)
{
    // Stored turned by a quarter the opposite way from what orientation 6 asks, so applying the
    // orientation brings back the upright picture.
    const QImage stored = upright.transformed(QTransform().rotate(-90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // A TIFF block whose one directory, at offset 8, holds a single entry with the value 6,
    // followed by a zero offset that ends the directory list.
    const QByteArray tiff =
        QByteArray("II*\0", 4) + u32(8) + u16(1) + u16(274) + u16(3) + u32(1) + u16(6) + u16(0) + u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1");
    // The segment length is big-endian and counts its own two bytes plus the payload, but not the
    // marker.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    // Byte 4 holds the big-endian length of the first segment after the two start bytes, so 4 plus
    // that length is where the next segment begins; a length of 16 puts the EXIF segment at byte
    // 20.
    const qsizetype afterJfif = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    return jpeg.insert(afterJfif, segment + payload);
}

} // namespace

QList<Kind> write(const QString& folder, QSize size)
{
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(QStringLiteral("picture-base.png"));
    picture(size).save(base, "PNG");
    // A size of 64 by 48 gives "64x48", the canvas size for the one-colour picture.
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());

    struct PngRecipe
    {
        QString name;
        QString coder;         // ImageMagick's writer: "png8" keeps a palette
        QStringList arguments; // between the input and the output
        int bitDepth;
        int colourType;
        bool interlaced = false;
        bool transparency = false;
    };
    // Splits on single spaces, so each option and each value becomes its own argument, and no
    // argument can contain a space.
    const auto arguments = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    const QString png = QStringLiteral("png");
    const QString png8 = QStringLiteral("png8");
    const QList<PngRecipe> pngs{
        {QStringLiteral("1-bit palette"), png8, arguments("+dither -colors 2 -define png:bit-depth=1"), 1, 3},
        {QStringLiteral("2-bit palette"), png8, arguments("+dither -colors 4 -define png:bit-depth=2"), 2, 3},
        {QStringLiteral("4-bit palette"), png8, arguments("+dither -colors 16 -define png:bit-depth=4"), 4, 3},
        {QStringLiteral("8-bit palette"), png8, arguments("+dither -colors 200"), 8, 3},
        {QStringLiteral("1-bit greyscale"), png,
         arguments("-colorspace gray -threshold 50% -define png:color-type=0 -define png:bit-depth=1"), 1, 0},
        {QStringLiteral("1-bit greyscale with transparency"), png,
         arguments("-colorspace gray -threshold 50% -transparent black -define png:color-type=0 "
                   "-define png:bit-depth=1"),
         1, 0, false, true},
        {QStringLiteral("8-bit greyscale"), png, arguments("-colorspace gray -depth 8 -define png:color-type=0"), 8, 0},
        {QStringLiteral("8-bit greyscale with alpha"), png,
         arguments("-colorspace gray -depth 8 -alpha set -channel A -evaluate set 60% +channel "
                   "-define png:color-type=4"),
         8, 4},
        {QStringLiteral("16-bit RGB"), png, arguments("-depth 16 -define png:bit-depth=16 -define png:color-type=2"),
         16, 2},
        {QStringLiteral("interlaced RGB"), png, arguments("-depth 8 -interlace PNG -define png:color-type=2"), 8, 2,
         true},
    };

    QList<Kind> kinds;
    // The picture of one colour that ImageMagick writes with a 1-bit palette.
    const QString plain = QDir(folder).filePath(QStringLiteral("one-colour.png"));
    // xc: makes a canvas of one colour, and the "png:" prefix picks the output coder whatever the
    // file name.
    if (convert({QStringLiteral("-size"), sizeText, QStringLiteral("xc:#2c3e50"), QStringLiteral("png:") + plain})) {
        const PngHeader header = pngHeader(readFile(plain));
        EXPECT_EQ(header.bitDepth, 1);
        EXPECT_EQ(header.colourType, 3);
        // Added even when the header checks fail, since EXPECT_EQ does not stop the test.
        kinds.append({QStringLiteral("1-bit palette of one colour"), plain});
    }
    for (const PngRecipe& recipe : pngs) {
        // The file name is the recipe name with hyphens for spaces, e.g. "1-bit-palette.png".
        const QString path =
            QDir(folder).filePath(QString(recipe.name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".png");
        // The arguments run input, then the recipe's options, then the coder-prefixed output.
        if (!convert(QStringList{base} + recipe.arguments + QStringList{recipe.coder + QLatin1Char(':') + path}))
            continue;
        const PngHeader header = pngHeader(readFile(path));
        EXPECT_EQ(header.bitDepth, recipe.bitDepth) << recipe.name.toStdString();
        EXPECT_EQ(header.colourType, recipe.colourType) << recipe.name.toStdString();
        EXPECT_EQ(header.interlaced, recipe.interlaced) << recipe.name.toStdString();
        EXPECT_EQ(header.transparency, recipe.transparency) << recipe.name.toStdString();
        kinds.append({recipe.name, path});
    }

    // Built in code rather than by convert, so this kind is always in the list.
    const QString jpeg =
        writeFile(QDir(folder).filePath(QStringLiteral("turned.jpg")), jpegTurnedByExif(picture(size)));
    kinds.append({QStringLiteral("JPEG with EXIF orientation 6"), jpeg});
    const QString tiff = QDir(folder).filePath(QStringLiteral("scan.tiff"));
    if (convert({base, QStringLiteral("tiff:") + tiff}))
        kinds.append({QStringLiteral("TIFF"), tiff});
    const QString gif = QDir(folder).filePath(QStringLiteral("gif-content.png"));
    // The gif: prefix writes GIF content under a .png name; the signature check below confirms the
    // content.
    if (convert({base, QStringLiteral("gif:") + gif})) {
        EXPECT_TRUE(readFile(gif).startsWith("GIF8"));
        kinds.append({QStringLiteral("GIF named .png"), gif});
    }
    const QString webp = QDir(folder).filePath(QStringLiteral("webp-content.png"));
    if (convert({base, QStringLiteral("webp:") + webp})) {
        // A WebP file is a RIFF container with "WEBP" at bytes 8 to 11.
        EXPECT_EQ(readFile(webp).mid(8, 4), QByteArray("WEBP"));
        kinds.append({QStringLiteral("WebP named .png"), webp});
    }
    return kinds;
}

QImage fullDecode(const QString& path)
{
    QImageReader reader(path);
    // The format comes from the bytes and the EXIF orientation is applied, so the disguised files
    // and the turned JPEG decode as upright pictures. A failed read gives a null image.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString writeReference(const QString& kindPath, const QString& referencePath)
{
    // Converted to straight ARGB32 rather than premultiplied, because PNG stores straight alpha.
    QImage reference = fullDecode(kindPath).convertToFormat(QImage::Format_ARGB32);
    const QImage original(kindPath);
    // The dots-per-metre come from a plain load of the file, so the reference keeps the file's
    // resolution; when that load fails they stay as decoded.
    if (!original.isNull()) {
        reference.setDotsPerMeterX(original.dotsPerMeterX());
        reference.setDotsPerMeterY(original.dotsPerMeterY());
    }
    reference.save(referencePath, "PNG");
    return referencePath;
}

double meanChannelDifference(const QImage& first, const QImage& second)
{
    // A size mismatch or a null first image gives the maximum, 255, which is far above the
    // tolerance.
    if (first.size() != second.size() || first.isNull())
        return 255;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            total += std::abs(qRed(rowA[x]) - qRed(rowB[x])) + std::abs(qGreen(rowA[x]) - qGreen(rowB[x]))
                     + std::abs(qBlue(rowA[x]) - qBlue(rowB[x])) + std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]));
        }
    }
    // The average over all four channels of every pixel: a 2×1 pair where one pixel differs by 8
    // in red alone gives 8 / (4 × 2) = 1.
    return total / (4.0 * a.width() * a.height());
}

QImage smoothlyScaled(const QImage& image, QSize size)
{
    // Converted to premultiplied alpha before scaling, so the colours of transparent pixels do not
    // bleed into their neighbours during smoothing.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace ImageKinds
