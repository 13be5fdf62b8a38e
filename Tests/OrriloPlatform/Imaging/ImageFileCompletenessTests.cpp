#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray encoded(const char* format)
{
    QImage image(200, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x + 3 * y) % 256));
    image.setText(QStringLiteral("Software"), QStringLiteral("tests"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// What a screenshot tool leaves on disk at each moment of writing: only the whole file counts as
// whole; files of other kinds, or not recognised, say nothing and count as whole.
TEST(ImageFileCompleteness, OnlyAPngOrJpegWrittenToItsEndIsWhole)
{
    TestEnvironment environment;
    const QByteArray png = encoded("PNG");
    const QByteArray jpeg = encoded("JPEG");
    const QByteArray tiff = encoded("TIFF");
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    ASSERT_TRUE(jpeg.startsWith("\xff\xd8"));
    const qsizetype imageData = png.indexOf("IDAT") - 4;
    ASSERT_GT(imageData, 8);
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    ASSERT_GT(scan, 2);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"PNG", png, true},
        {"PNG with bytes after its end", png + "trailing", true},
        {"start of the PNG signature", png.left(5), false},
        {"PNG cut before its image data", png.left(imageData), false},
        {"PNG cut inside its image data", png.left(imageData + 100), false},
        {"PNG without IEND", png.left(png.size() - 12), false},
        {"PNG cut inside IEND", png.left(png.size() - 3), false},
        {"JPEG", jpeg, true},
        {"JPEG padded with zeros", jpeg + QByteArray(300, '\0'), true},
        {"first byte of a JPEG", jpeg.left(1), false},
        {"JPEG cut inside its headers", jpeg.left(scan - 10), false},
        {"JPEG cut after its scan header", jpeg.left(scan + 20), false},
        {"JPEG without its end marker", jpeg.left(jpeg.size() - 2), false},
        {"JPEG cut and zero-filled to its size", jpeg.left(jpeg.size() / 2) + QByteArray(jpeg.size() / 2, '\0'), false},
        {"TIFF cut short", tiff.left(tiff.size() / 2), true},
        {"text under an image name", "image", true},
        {"empty file", QByteArray(), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = writeFile(environment.path(QStringLiteral("shot.png")), testCase.bytes);
        EXPECT_EQ(ImageFileCompleteness::isWhole(path), testCase.whole);
    }
    EXPECT_TRUE(ImageFileCompleteness::isWhole(environment.path(QStringLiteral("missing.png"))));
}
