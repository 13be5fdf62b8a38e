/*
 * Tests ImageLoader's load and loadFitting on PNG, JPEG, TIFF and PDF files, and on HEIC when
 * heif-enc can be found, all written into a TestEnvironment. Helper functions build each file with
 * a known pixel size, point size and orientation. imageFixtures gathers these files, and
 * expectColours checks for red and blue in the two halves, left and right or top and bottom. The
 * tests cover point sizes, files that are not images, fitting bounds, loads from several threads,
 * non-regular files, Qt's allocation limit (lowered through AllocationLimit), embedded HEIC
 * thumbnails, and PDF renders that are cancelled or that reach their time budget.
 */
#include "HostileFiles.h"
#include "HostilePdf.h"
#include "ImageKinds.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QColor red(220, 30, 30);
const QColor blue(30, 30, 220);

// 200x100 pixels: red on the left half, blue on the right.
QImage twoColourImage()
{
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, red);
    painter.fillRect(100, 0, 100, 100, blue);
    return image;
}

// Converts dots per inch to dots per metre: 144 / 0.0254 rounds to 5669.
QImage atDotsPerInch(QImage image, double dotsPerInch)
{
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// Qt always writes a resolution into a PNG; drop the chunk to get a file that declares none.
QByteArray withoutPhysChunk(const QByteArray& png)
{
    // Keeps the 8-byte signature. Each chunk (length 4 + type 4 + data + CRC 4, that is 12 +
    // length bytes) is copied whole, except pHYs, whose 9 data bytes make 21 bytes left out.
    QByteArray result = png.left(8);
    // Stops once fewer than 8 bytes remain for a chunk header.
    for (qsizetype offset = 8; offset + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + offset);
        if (png.mid(offset + 4, 4) != "pHYs")
            result += png.mid(offset, 12 + length);
        offset += 12 + length;
    }
    return result;
}

// Little-endian, to match the "II" byte order of the TIFF block below.
QByteArray u16(quint16 value)
{
    QByteArray b(2, 0);
    qToLittleEndian(value, b.data());
    return b;
}
QByteArray u32(quint32 value)
{
    QByteArray b(4, 0);
    qToLittleEndian(value, b.data());
    return b;
}

// A JPEG whose JFIF header declares no unit and whose EXIF block gives the orientation and the
// resolution.
QByteArray jpegWithExif(const QImage& image, quint16 orientation, quint32 dotsPerInch)
{
    QByteArray jpeg = encoded(image, "JPEG");
    // Byte 13 is the units field of the JFIF header (after SOI, the APP0 marker, its length, the
    // identifier and the version). Setting it to 0 means the resolution must come from EXIF.
    jpeg[13] = 0; // JFIF density unit: none, aspect ratio only
    const auto entry = [](quint16 tag, quint16 type, quint32 value) {
        // A 12-byte IFD entry holding tag, type, a count of 1 and the value inline. A SHORT (type
        // 3) takes the first two value bytes, padded with zero.
        return u16(tag) + u16(type) + u32(1) + (type == 3 ? u16(quint16(value)) + u16(0) : u32(value));
    };
    // An 8-byte header leads to an IFD of 4 entries: Orientation (274), XResolution (282),
    // YResolution (283) and ResolutionUnit (296) set to 2, meaning inches. After the IFD comes a
    // next-IFD offset of 0. The header, the count, 4 × 12 bytes of entries and that offset end at
    // byte 62, where the first rational dotsPerInch / 1 sits; the second rational follows at byte
    // 70.
    const QByteArray tiff = QByteArray("II*\0", 4) + u32(8) + u16(4) + entry(274, 3, orientation) + entry(282, 5, 62)
                            + entry(283, 5, 70) + entry(296, 3, 2) + u32(0) + u32(dotsPerInch) + u32(1)
                            + u32(dotsPerInch) + u32(1);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1");
    // The segment length is big-endian and counts its own two bytes but not the marker.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    // APP0 starts at byte 2, and its length field at byte 4 counts from there, so the EXIF segment
    // goes right after APP0.
    const qsizetype afterJfif = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    return jpeg.insert(afterJfif, segment + payload);
}

QString writeTiff(const QString& path, const QImage& image)
{
    QImageWriter writer(path, "tiff");
    writer.write(image);
    return path;
}

// A 200x100 point page with a red and a blue square on a blank page.
QString writePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    // At 72 dpi painter units are points, so the squares span points 10 to 90 and 110 to 190. The
    // painter ends on return, before the path is used.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(10, 10, 80, 80, red);
    painter.fillRect(110, 10, 80, 80, blue);
    return path;
}

// A HEIC of the image, with an embedded thumbnail of at most `thumbnailSide` pixels when given.
std::optional<QString> writeHeic(const TestEnvironment& environment, const QImage& image = twoColourImage(),
                                 const QString& name = QStringLiteral("photo.heic"), int thumbnailSide = 0)
{
    // Without heif-enc on the PATH, HEIC fixtures are left out rather than failed.
    const QString encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (encoder.isEmpty())
        return std::nullopt;
    // The image is encoded through a PNG beside the target.
    const QString source = writeFile(environment.path(name + QStringLiteral(".png")), encoded(image, "PNG"));
    const QString target = environment.path(name);
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("90"), source, QStringLiteral("-o"), target};
    if (thumbnailSide > 0)
        arguments << QStringLiteral("-t") << QString::number(thumbnailSide);
    QProcess process;
    process.start(encoder, arguments);
    // A timeout after 60 s or a nonzero exit code gives nullopt, as a missing encoder does.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    return target;
}

bool near(QColor actual, QColor expected)
{
    const int tolerance = 40; // lossy codecs and smoothing
    // Only red, green and blue are compared; alpha is ignored.
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

struct Fixture
{
    QString name;
    QString path;
    // The decoded size in pixels; points is the declared size at 72 per inch, so 200 pixels at 144
    // dpi make 100 points.
    QSize pixels;
    QSizeF points;
    // Orientation 6 turns the image a quarter, which is why that fixture's sizes are swapped.
    bool upright = true; // false: the image is turned a quarter, red on top and blue below
};

QList<Fixture> imageFixtures(const TestEnvironment& environment)
{
    const QImage image = twoColourImage();
    // A PNG without pHYs counts one pixel per point. The PDF page of 200 x 100 points comes back
    // as 400 x 200 pixels.
    QList<Fixture> fixtures{
        {QStringLiteral("PNG at 144 dpi"),
         writeFile(environment.path(QStringLiteral("retina.png")), encoded(atDotsPerInch(image, 144), "PNG")),
         {200, 100},
         {100, 50}},
        {QStringLiteral("PNG at 72 dpi"),
         writeFile(environment.path(QStringLiteral("plain.png")), encoded(atDotsPerInch(image, 72), "PNG")),
         {200, 100},
         {200, 100}},
        {QStringLiteral("PNG without resolution"),
         writeFile(environment.path(QStringLiteral("bare.png")),
                   withoutPhysChunk(encoded(atDotsPerInch(image, 144), "PNG"))),
         {200, 100},
         {200, 100}},
        {QStringLiteral("JPEG with JFIF density"),
         writeFile(environment.path(QStringLiteral("photo.jpg")), encoded(atDotsPerInch(image, 144), "JPEG")),
         {200, 100},
         {100, 50}},
        {QStringLiteral("JPEG with EXIF orientation and density"),
         writeFile(environment.path(QStringLiteral("turned.jpeg")), jpegWithExif(image, 6, 144)),
         {100, 200},
         {50, 100},
         false},
        {QStringLiteral("TIFF at 144 dpi"),
         writeTiff(environment.path(QStringLiteral("scan.tiff")), atDotsPerInch(image, 144)),
         {200, 100},
         {100, 50}},
        {QStringLiteral("PDF page"), writePdf(environment.path(QStringLiteral("page.pdf"))), {400, 200}, {200, 100}},
        // The content decides, not the name.
        {QStringLiteral("PNG named .heic"),
         writeFile(environment.path(QStringLiteral("misnamed.heic")), encoded(atDotsPerInch(image, 72), "PNG")),
         {200, 100},
         {200, 100}},
    };
    // Appended last, which the first test relies on when heif-enc is present.
    if (const std::optional<QString> heic = writeHeic(environment))
        fixtures.append({QStringLiteral("HEIC"), *heic, {200, 100}, {200, 100}});
    return fixtures;
}

void expectColours(const QImage& image, bool upright)
{
    // Samples the centres of the two halves: at a quarter and at three quarters of the width, or
    // of the height when turned.
    const QPoint first =
        upright ? QPoint(image.width() / 4, image.height() / 2) : QPoint(image.width() / 2, image.height() / 4);
    const QPoint second =
        upright ? QPoint(image.width() * 3 / 4, image.height() / 2) : QPoint(image.width() / 2, image.height() * 3 / 4);
    EXPECT_TRUE(near(image.pixelColor(first), red)) << image.pixelColor(first).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(second), blue)) << image.pixelColor(second).name().toStdString();
}

} // namespace

TEST(ImageLoader, ReadsEachFormatWithItsDeclaredSizeInPoints)
{
    TestEnvironment environment;
    const QList<Fixture> fixtures = imageFixtures(environment);
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name.toStdString());
        const std::optional<LoadedImage> loaded = ImageLoader::load(fixture.path);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->image.size(), fixture.pixels);
        // A tolerance of 1e-9 demands the exact arithmetic of dpi to points.
        EXPECT_NEAR(loaded->pointSize.width(), fixture.points.width(), 1e-9);
        EXPECT_NEAR(loaded->pointSize.height(), fixture.points.height(), 1e-9);
        expectColours(loaded->image, fixture.upright);
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty()) {
        EXPECT_EQ(fixtures.last().name, QStringLiteral("HEIC"));
    }
}

TEST(ImageLoader, ThePdfPageIsRenderedOnWhite)
{
    TestEnvironment environment;
    const std::optional<LoadedImage> loaded = ImageLoader::load(writePdf(environment.path(QStringLiteral("page.pdf"))));
    ASSERT_TRUE(loaded.has_value());
    // (2, 2) lies in the margin before the red square. At two pixels per point, (199, 100) falls
    // between red ending at 180 and blue starting at 220.
    EXPECT_EQ(loaded->image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(loaded->image.pixelColor(199, 100), QColor(Qt::white)); // between the squares
}

TEST(ImageLoader, FilesThatAreNoImagesGiveNone)
{
    TestEnvironment environment;
    const struct
    {
        const char* name;
        QByteArray contents;
    } cases[] = {
        {"text.png", "This is not an image.\n"},
        {"empty.png", ""},
        {"broken.jpg", encoded(twoColourImage(), "JPEG").left(2)},
        {"broken.pdf", "%PDF-1.4\nnot really\n"},
        {"broken.heic", QByteArray("\0\0\0\x18"
                                   "ftypheic\0\0\0\0mif1heic",
                                   24)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = writeFile(environment.path(QString::fromLatin1(testCase.name)), testCase.contents);
        EXPECT_FALSE(ImageLoader::load(path).has_value());
        // Fitting must refuse these files too, not just the full decode.
        EXPECT_FALSE(ImageLoader::loadFitting(path, QSize(64, 64)).has_value());
    }
    EXPECT_FALSE(ImageLoader::load(environment.path(QStringLiteral("missing.png"))).has_value());
}

TEST(ImageLoader, FittingStaysWithinTheBoundsAndKeepsTheFullPointSize)
{
    TestEnvironment environment;
    for (const Fixture& fixture : imageFixtures(environment)) {
        SCOPED_TRACE(fixture.name.toStdString());
        const struct
        {
            QSize bounding;
            QSize expected;
        } cases[] = {
            {QSize(50, 50), fixture.pixels.scaled(50, 50, Qt::KeepAspectRatio)},
            {QSize(1000, 30), fixture.pixels.scaled(1000, 30, Qt::KeepAspectRatio)},
            {QSize(4000, 4000), fixture.pixels}, // never enlarged
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testing::Message() << testCase.bounding.width() << "x" << testCase.bounding.height());
            const std::optional<LoadedImage> loaded = ImageLoader::loadFitting(fixture.path, testCase.bounding);
            ASSERT_TRUE(loaded.has_value());
            EXPECT_EQ(loaded->image.size(), testCase.expected);
            EXPECT_NEAR(loaded->pointSize.width(), fixture.points.width(), 1e-9);
            EXPECT_NEAR(loaded->pointSize.height(), fixture.points.height(), 1e-9);
            if (testCase.expected.width() >= 20 && testCase.expected.height() >= 20)
                expectColours(loaded->image, fixture.upright);
        }
        // A zero-width bound gives none rather than an empty image.
        EXPECT_FALSE(ImageLoader::loadFitting(fixture.path, QSize(0, 50)).has_value());
    }
}

TEST(ImageLoader, LoadsFromSeveralThreadsAtOnce)
{
    TestEnvironment environment;
    const QList<Fixture> fixtures = imageFixtures(environment);
    QList<QString> jobs;
    // Six rounds of every fixture, so the same files are decoded concurrently.
    for (int round = 0; round < 6; ++round) {
        for (const Fixture& fixture : fixtures)
            jobs.append(fixture.path);
    }
    // blockingMapped spreads the loads across Qt's global pool.
    const QList<std::optional<LoadedImage>> results = QtConcurrent::blockingMapped(
        jobs, [](const QString& path) { return ImageLoader::loadFitting(path, QSize(80, 80)); });
    ASSERT_EQ(results.size(), jobs.size());
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs.at(i).toStdString());
        const std::optional<LoadedImage> alone = ImageLoader::loadFitting(jobs.at(i), QSize(80, 80));
        ASSERT_TRUE(alone.has_value());
        ASSERT_TRUE(results.at(i).has_value());
        // Each concurrent result must equal a load of the same file done alone.
        EXPECT_EQ(results.at(i)->image, alone->image);
        EXPECT_EQ(results.at(i)->pointSize, alone->pointSize);
    }
}

namespace {

// Qt's allocation limit, lowered for one test so that small fixtures stand for huge images.
class AllocationLimit
{
public:
    // Keeps Qt's limit in megabytes and restores it when destroyed, so a failed assertion cannot
    // leak the lowered limit into later tests.
    explicit AllocationLimit(int megabytes) : m_saved(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_saved); }

private:
    int m_saved;
};

} // namespace

TEST(ImageLoader, ThingsThatAreNoRegularFilesGiveNoneWithoutBlocking)
{
    TestEnvironment environment;
    const QString fifo = HostileFiles::fifo(environment.path(QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png")));
    // The cases are a FIFO named like a screenshot, links to /dev/zero named as PNG and PDF, and a
    // folder named as a PNG.
    const QStringList paths{
        fifo,
        HostileFiles::linkToDevZero(environment.path(QStringLiteral("zero.png"))),
        HostileFiles::linkToDevZero(environment.path(QStringLiteral("zero.pdf"))),
        environment.path(QStringLiteral("folder.png")),
    };
    QDir().mkpath(paths.last());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        std::optional<LoadedImage> full;
        std::optional<LoadedImage> fitting;
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
            [&] {
                full = ImageLoader::load(path);
                fitting = ImageLoader::loadFitting(path, QSize(280, 220));
            },
            {fifo}));
        EXPECT_FALSE(full.has_value());
        EXPECT_FALSE(fitting.has_value());
    }
}

TEST(ImageLoader, ImagesLargerThanTheAllocationLimitGiveNone)
{
    TestEnvironment environment;
    QImage large(1200, 600, QImage::Format_RGB32);
    large.fill(red);
    const AllocationLimit limit(1); // 1 MB: 1200 x 600 pixels take 2.9 MB decoded
    QList<std::pair<QString, QString>> files{
        {QStringLiteral("PNG"), writeFile(environment.path(QStringLiteral("large.png")), encoded(large, "PNG"))},
    };
    if (const auto heic = writeHeic(environment, large, QStringLiteral("large.heic")))
        files.append({QStringLiteral("HEIC"), *heic});
    for (const auto& [name, path] : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(ImageLoader::load(path).has_value());
    }
    // A PDF page is rendered at no more than the limit allows.
    const auto page = ImageLoader::load(writePdf(environment.path(QStringLiteral("page.pdf"))));
    ASSERT_TRUE(page.has_value());
    // The PDF is not refused; its render is held within allocationLimitBytes.
    EXPECT_LE(qint64(page->image.sizeInBytes()), ImageLoader::allocationLimitBytes());
}

TEST(ImageLoader, TellsWhichImagesPassTheAllocationLimit)
{
    TestEnvironment environment;
    QImage large(1200, 600, QImage::Format_RGB32);
    large.fill(red);
    const QString largePath = writeFile(environment.path(QStringLiteral("large.png")), encoded(large, "PNG"));
    const QString smallPath =
        writeFile(environment.path(QStringLiteral("small.png")), encoded(large.scaled(300, 150), "PNG"));
    const QString textPath = writeFile(environment.path(QStringLiteral("notes.png")), "not an image");
    const AllocationLimit limit(1); // 1 MB: 1200 x 600 pixels take 2.9 MB decoded, 300 x 150 take 0.2 MB
    EXPECT_TRUE(ImageLoader::exceedsAllocationLimit(largePath));
    EXPECT_FALSE(ImageLoader::exceedsAllocationLimit(smallPath));
    // Text that is not an image, and a missing file, both report false.
    EXPECT_FALSE(ImageLoader::exceedsAllocationLimit(textPath));
    EXPECT_FALSE(ImageLoader::exceedsAllocationLimit(environment.path(QStringLiteral("missing.png"))));
}

TEST(ImageLoader, TheDecodeLimitIsTwoHundredFiftySixMegabytes)
{
    TestEnvironment environment;
    // Saves the current limit so that the limit set below is undone afterwards.
    const AllocationLimit saved(QImageReader::allocationLimit());
    ImageLoader::applyDecodeLimit();
    EXPECT_EQ(QImageReader::allocationLimit(), 256);
    EXPECT_EQ(ImageLoader::allocationLimitBytes(), 256LL * 1024 * 1024);
    // 6000 x 6000 pixels take 137 MB decoded: more than Qt's own default of 128 MB, within the limit.
    const QString path = environment.path(QStringLiteral("wide.png"));
    // Uses ImageMagick's convert to write a solid 6000 x 6000 truecolour PNG: 6000 × 6000 × 4
    // bytes is about 137 MB decoded.
    ASSERT_TRUE(QProcess::execute(QStringLiteral("convert"),
                                  {QStringLiteral("-size"), QStringLiteral("6000x6000"), QStringLiteral("xc:#2c3e50"),
                                   QStringLiteral("-define"), QStringLiteral("png:color-type=2"), path})
                == 0);
    EXPECT_FALSE(ImageLoader::exceedsAllocationLimit(path));
    const std::optional<LoadedImage> loaded = ImageLoader::load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->image.size(), QSize(6000, 6000));
}

// Every kind of image file, read at the sizes of the island's strip cell and of its preview card,
// looks like its full decode scaled smoothly to the same size.
TEST(ImageLoader, EveryKindOfImageReadAtAReducedSizeLooksLikeItsFullDecode)
{
    TestEnvironment environment;
    const QList<ImageKinds::Kind> kinds =
        ImageKinds::write(environment.path(QStringLiteral("kinds")), QSize(1440, 900));
    // ImageKinds writes fifteen kinds of file at 1440 x 900.
    ASSERT_EQ(kinds.size(), 15);
    for (const ImageKinds::Kind& kind : kinds) {
        SCOPED_TRACE(kind.name.toStdString());
        const QImage full = ImageKinds::fullDecode(kind.path);
        ASSERT_EQ(full.size(), QSize(1440, 900));
        for (const QSize card : {QSize(280, 220), QSize(560, 440)}) {
            const std::optional<LoadedImage> fitting = ImageLoader::loadFitting(kind.path, card);
            ASSERT_TRUE(fitting.has_value());
            // 1440 x 900 fits 280 x 220 as 280 x 175 and fits 560 x 440 as 560 x 350.
            EXPECT_EQ(fitting->image.size(), QSize(1440, 900).scaled(card, Qt::KeepAspectRatio));
            EXPECT_LT(ImageKinds::meanChannelDifference(fitting->image,
                                                        ImageKinds::smoothlyScaled(full, fitting->image.size())),
                      ImageKinds::tolerance);
        }
    }
}

TEST(ImageLoader, AHeicThumbnailIsDecodedFromItsEmbeddedThumbnailWhenOneCoversIt)
{
    TestEnvironment environment;
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(blue);
    const auto heic = writeHeic(environment, image, QStringLiteral("thumbnailed.heic"), 320);
    if (!heic)
        GTEST_SKIP() << "heif-enc is not installed";
    // The full image is over the limit, its 320 x 160 thumbnail is not.
    const AllocationLimit limit(1);
    EXPECT_FALSE(ImageLoader::load(*heic).has_value());
    const auto fitting = ImageLoader::loadFitting(*heic, QSize(280, 220));
    ASSERT_TRUE(fitting.has_value());
    // The thumbnail is fitted to 280 x 140, yet the point size stays that of the full image, one
    // point per pixel.
    EXPECT_EQ(fitting->image.size(), QSize(280, 140));
    EXPECT_EQ(fitting->pointSize, QSizeF(1200, 600));
    EXPECT_TRUE(near(fitting->image.pixelColor(140, 70), blue));
}

TEST(ImageLoader, APdfPageRenderCanBeAbandoned)
{
    TestEnvironment environment;
    const QString path = writeFile(environment.path(QStringLiteral("Screenshot 2024-05-01.pdf")), nestedFormsPdf());
    std::atomic<int> polls = 0;
    std::optional<LoadedImage> loaded;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] {
        // Abandoned once the render is under way.
        loaded = ImageLoader::loadFitting(path, QSize(280, 220), [&] { return ++polls > 5; });
    }));
    EXPECT_FALSE(loaded.has_value());
    EXPECT_GT(polls.load(), 5);
}

TEST(ImageLoader, APdfPageRenderEndsWithinItsBudget)
{
    TestEnvironment environment;
    const QString path = writeFile(environment.path(QStringLiteral("endless.pdf")), nestedFormsPdf());
    std::optional<LoadedImage> loaded;
    // No cancel callback here; the time allowed is the loader's render budget plus 10000 ms.
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { loaded = ImageLoader::loadFitting(path, QSize(280, 220)); },
                                                     {}, ImageLoader::renderBudgetMilliseconds + 10000));
    EXPECT_FALSE(loaded.has_value());
}
