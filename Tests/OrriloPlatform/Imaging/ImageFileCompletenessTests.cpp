#include "HostileImages.h"
#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// Files made to cost the walk as much as they can, up to 64 MB, and pictures as large: each check
// stays within its caps on bytes read and steps walked. A file that runs off its end within them
// is unfinished; one too odd to judge within them is undecided, left to its size (isWhole says so).
TEST(ImageFileCompleteness, EachCheckStaysWithinItsCapsOnBytesAndSteps)
{
    using ImageFileCompleteness::Verdict;
    TestEnvironment environment;
    constexpr qint64 megabyte = 1024 * 1024;
    const QString path = environment.path(QStringLiteral("file"));
    struct Case
    {
        std::string name;
        std::function<bool()> write;
        Verdict verdict;
    };
    QList<Case> cases;
    const auto hostile = [&](HostileImages::Kind kind, qint64 size, Verdict verdict) {
        cases.append({std::string(HostileImages::name(kind)) + ", " + std::to_string(size / megabyte) + " MB",
                      [=] { return HostileImages::write(kind, path, size); }, verdict});
    };
    using Kind = HostileImages::Kind;
    // A step a byte, or two.
    hostile(Kind::jpegFillBytes, 4 * megabyte, Verdict::undecided);
    hostile(Kind::jpegRestartMarkers, 4 * megabyte, Verdict::undecided);
    // A step in four bytes, or twelve: walked to the end of 4 MB.
    hostile(Kind::jpegEmptySegments, 4 * megabyte, Verdict::unfinished);
    hostile(Kind::pngEmptyChunks, 4 * megabyte, Verdict::unfinished);
    // A step in 64 KB, reading a page of each.
    hostile(Kind::jpegLongSegments, 4 * megabyte, Verdict::unfinished);
    for (const Kind kind : HostileImages::kinds())
        hostile(kind, 64 * megabyte, kind == Kind::jpegLongSegments ? Verdict::unfinished : Verdict::undecided);
    // Below the caps a walk that runs off the end has its answer.
    cases.append({"JPEG of a thousand fill bytes",
                  [&] { return HostileImages::write(HostileImages::Kind::jpegFillBytes, path, 1000); },
                  Verdict::unfinished});
    cases.append({"PNG of a million empty chunks, cut short",
                  [&] { return HostileImages::write(HostileImages::Kind::pngEmptyChunks, path, 12 * megabyte); },
                  Verdict::unfinished});
    // A picture of 64 MB in the 8 KB chunks screenshot tools write: every chunk header is read.
    const auto bigPng = [&](bool whole) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QByteArray chunk(8 + 8192 + 4, 'x');
        qToBigEndian<quint32>(8192, chunk.data());
        chunk.replace(4, 4, "IDAT");
        file.write("\x89PNG\r\n\x1a\n", 8);
        for (qint64 written = 0; written < 64 * megabyte; written += chunk.size())
            file.write(chunk);
        return !whole || file.write(QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12)) == 12;
    };
    cases.append({"PNG of 64 MB", [&] { return bigPng(true); }, Verdict::whole});
    cases.append({"PNG of 64 MB without its end", [&] { return bigPng(false); }, Verdict::unfinished});

    for (const Case& testCase : std::as_const(cases)) {
        SCOPED_TRACE(testCase.name);
        ASSERT_TRUE(testCase.write());
        const ImageFileCompleteness::Check check = ImageFileCompleteness::check(path);
        EXPECT_LE(check.bytesRead, ImageFileCompleteness::maximumBytes);
        EXPECT_LE(check.steps, ImageFileCompleteness::maximumSteps);
        EXPECT_EQ(check.verdict, testCase.verdict);
        EXPECT_EQ(ImageFileCompleteness::isWhole(path), testCase.verdict != Verdict::unfinished);
    }
    QFile::remove(path);
}
