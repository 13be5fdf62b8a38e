/*
 * Tests ImageDownscale::averagedDown, which box-averages by an integer factor, and smoothScaled,
 * together with ImageLoader::loadFitting. difference measures how far two images of the same size
 * differ per channel, and screenshotLike paints a gradient with stripes for the comparisons. The
 * tests check four things: exact block means including the short blocks at the edges, averaging
 * that lets no colour leak from transparent pixels, results close to Qt's own smooth scaling, and
 * scaling or reading that finishes while every thread of Qt's global pool is held.
 */
#include "OrriloPlatform/Imaging/ImageDownscale.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <latch>

namespace {

// largest is the greatest absolute channel difference, from 0 to 255; mean averages over all four
// channels of every pixel.
struct Difference
{
    int largest = 0;
    double mean = 0;
};

// How far two pictures of one size differ, channel by channel.
Difference difference(const QImage& a, const QImage& b)
{
    // Premultiplied, so that the colour under zero alpha becomes zero and does not count as a
    // difference.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference result;
    qint64 total = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            for (const int channel : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                result.largest = std::max(result.largest, channel);
                total += channel;
            }
        }
    // Divides by four channels per pixel; for a 200 x 112 result that is 89600 values.
    result.mean = double(total) / (4.0 * first.width() * first.height());
    return result;
}

// Stripes and a gradient, so that a misplaced or mis-weighted block shows.
QImage screenshotLike(QSize size, QImage::Format format)
{
    QImage image(size, format);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(250, 20, 20));
    gradient.setColorAt(1, QColor(20, 20, 250, 120));
    // Source writes the gradient's alpha of 120 as is, instead of blending over the uninitialised
    // pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), gradient);
    // Stripes start every width / 8 pixels and are width / 16 wide; at width 1600 they start at 0,
    // 200, … 1400 and are each 100 wide.
    for (int x = 0; x < size.width(); x += size.width() / 8)
        painter.fillRect(x, 0, size.width() / 16, size.height(), QColor(30, 200, 30));
    return image;
}

} // namespace

TEST(ImageDownscale, EachPixelIsTheMeanOfItsBlockAndTheLastBlocksTakeWhatRemains)
{
    // 5 x 3 by blocks of 2: columns 0-1, 2-3, 4 and rows 0-1, 2.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(10 * (x + 5 * y), 2 * x, 100));
    // A factor of 2 on 5 x 3 gives 3 x 2, with the last column and the last row each taking a
    // single source line.
    const QImage reduced = ImageDownscale::averagedDown(image, 2);
    ASSERT_EQ(reduced.size(), QSize(3, 2));
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
    // Each expectation is the plain mean of its block. For (1, 0) red 20, 30, 70 and 80 average to
    // 50, and green 4, 6, 4 and 6 average to 5. The corner (2, 1) is source pixel (4, 2)
    // unchanged.
    const struct
    {
        QPoint at;
        QRgb expected;
    } cases[] = {
        {{0, 0}, qRgb((0 + 10 + 50 + 60) / 4, (0 + 2 + 0 + 2) / 4, 100)},
        {{1, 0}, qRgb((20 + 30 + 70 + 80) / 4, (4 + 6 + 4 + 6) / 4, 100)},
        {{2, 0}, qRgb((40 + 90) / 2, 8, 100)},
        {{0, 1}, qRgb((100 + 110) / 2, 1, 100)},
        {{2, 1}, qRgb(140, 8, 100)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.at.x() << "," << testCase.at.y());
        EXPECT_EQ(reduced.pixel(testCase.at), testCase.expected);
    }
}

TEST(ImageDownscale, ATransparentPixelsColourDoesNotBleedIntoItsBlock)
{
    // Transparent green beside opaque blue: blue at half coverage, no green at all.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 255, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // Converted back to non-premultiplied ARGB32 so that the colour channels read directly. The
    // premultiplied mean is blue 127.5 and alpha 127.5. Unpremultiplied, that gives blue about 255
    // and alpha about 128, hence the tolerances.
    const QImage reduced = ImageDownscale::averagedDown(image, 2).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reduced.size(), QSize(1, 1));
    const QRgb pixel = reduced.pixel(0, 0);
    EXPECT_EQ(qGreen(pixel), 0);
    EXPECT_NEAR(qBlue(pixel), 255, 2);
    EXPECT_NEAR(qAlpha(pixel), 128, 1);
}

TEST(ImageDownscale, ScalesLikeQtsOwnSmoothScaling)
{
    // The cases take different routes: a factor of 8 (900 / 8 = 112.5 rounds down to 112), a
    // non-integer factor, alpha, a factor under 2, and a 24-bit format.
    const struct
    {
        QImage::Format format;
        QSize from;
        QSize to;
    } cases[] = {
        {QImage::Format_RGB32, QSize(1600, 900), QSize(200, 112)},  // by 8
        {QImage::Format_RGB32, QSize(1000, 600), QSize(400, 240)},  // by 2.5
        {QImage::Format_ARGB32, QSize(1200, 800), QSize(150, 100)}, // with alpha
        {QImage::Format_RGB32, QSize(300, 200), QSize(200, 133)},   // by less than 2: Qt's alone
        {QImage::Format_RGB888, QSize(1600, 900), QSize(200, 112)}, // not 32-bit: Qt's alone
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.format << " " << testCase.from.width() << " to "
                                        << testCase.to.width());
        const QImage image = screenshotLike(testCase.from, testCase.format);
        const QImage scaled = ImageDownscale::smoothScaled(image, testCase.to);
        // The size must match the request exactly, even where the factor is not a whole number.
        ASSERT_EQ(scaled.size(), testCase.to);
        // The reference is Qt's own smooth scaling of the same source.
        const Difference fromQt =
            difference(scaled, image.scaled(testCase.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Alike everywhere; at a stripe's edge the two filters' footprints differ by a pixel at
        // most (a picture shifted by one would differ there by the stripes' whole contrast).
        EXPECT_LE(fromQt.mean, 2.0);
        EXPECT_LE(fromQt.largest, 64);
    }
}

TEST(ImageDownscale, ALargePictureIsScaledAndReadToFitWhileEveryThreadOfQtsSharedPoolIsBusy)
{
    // Qt's own scaling from a thread outside its pool waits for that pool's threads: held here, it
    // would never end. The loader's reads (a thumbnail's, a card's) scale so too.
    QTemporaryDir folder;
    // A 4000 x 3000 source fitted into 400 x 400 keeps its aspect ratio, giving the 400 x 300
    // checked at the end.
    const QImage image = screenshotLike(QSize(4000, 3000), QImage::Format_ARGB32);
    const QString withAlpha = folder.filePath(QStringLiteral("with alpha.png"));
    const QString opaque = folder.filePath(QStringLiteral("opaque.png"));
    const QString bitmap = folder.filePath(QStringLiteral("bitmap.bmp"));
    ASSERT_TRUE(image.save(withAlpha));
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB32).save(opaque));
    // BMP serves as the case whose reader, as the case name says, does not scale.
    ASSERT_TRUE(image.save(bitmap));
    const struct
    {
        const char* name;
        std::function<QImage()> scale;
    } cases[] = {
        {"scaled", [&image] { return ImageDownscale::smoothScaled(image, QSize(400, 300)); }},
        {"read with alpha",
         [&withAlpha] { return ImageLoader::loadFitting(withAlpha, QSize(400, 400)).value_or(LoadedImage{}).image; }},
        {"read opaque",
         [&opaque] { return ImageLoader::loadFitting(opaque, QSize(400, 400)).value_or(LoadedImage{}).image; }},
        {"read from a reader that does not scale",
         [&bitmap] { return ImageLoader::loadFitting(bitmap, QSize(400, 400)).value_or(LoadedImage{}).image; }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QThreadPool& pool = *QThreadPool::globalInstance();
        const int threads = pool.maxThreadCount();
        // Counted down once by each held task, so the wait below returns only once every pool
        // thread is occupied.
        std::latch started(threads);
        std::promise<void> release;
        // One shared future lets all the held tasks wait on a single release.
        std::shared_future<void> released = release.get_future().share();
        // Exactly maxThreadCount tasks, so no pool thread is left free.
        for (int i = 0; i < threads; ++i)
            pool.start([&started, released] {
                started.count_down();
                released.wait();
            });
        started.wait();
        // Runs on a new thread outside the pool, the situation the comment above describes.
        std::future<QImage> scaled = std::async(std::launch::async, testCase.scale);
        // A deadline of 30 s turns a deadlock into a failure instead of a hang.
        const bool finished = scaled.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // Released before any assertion, so that an early return cannot leave the pool's threads
        // blocked.
        release.set_value();
        // The tasks hold a reference to started, so they must finish before it goes out of scope.
        pool.waitForDone();
        ASSERT_TRUE(finished);
        EXPECT_EQ(scaled.get().size(), QSize(400, 300));
    }
}
