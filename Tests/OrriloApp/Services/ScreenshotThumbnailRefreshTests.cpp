#include "LibraryFixture.h"

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Green above, blue below: a picture cut short shows the bottom in the decoder's grey, or not at all.
QByteArray twoTone(const char* format)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 150; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

bool append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

bool replace(const QString& path, const QByteArray& bytes)
{
    const QString staged = path + QStringLiteral(".staged");
    writeFile(staged, bytes);
    QFile::remove(path);
    return QFile::rename(staged, path);
}

// The bottom half of a 280 x 220 thumbnail of the 4:3 picture (280 x 210, centred) is blue.
bool showsTheWholePicture(const std::optional<QImage>& thumbnail)
{
    if (!thumbnail)
        return false;
    const QColor top = thumbnail->pixelColor(140, 60);
    const QColor bottom = thumbnail->pixelColor(140, 180);
    return top.green() > 200 && top.blue() < 60 && bottom.blue() > 200 && bottom.green() < 60;
}

} // namespace

// A thumbnail read while its file was still being written (it failed, or its picture lacks its
// end) is read again when the file changes, however it changes, until it shows the whole picture.
TEST(ScreenshotStore, AThumbnailReadBeforeItsFileWasWholeIsReadAgainWhenTheFileChanges)
{
    const QByteArray png = twoTone("PNG");
    const QByteArray jpeg = twoTone("JPEG");
    const struct
    {
        const char* name;
        QByteArray first;
        std::function<bool(const QString&)> complete;
    } cases[] = {
        {"PNG cut before its image data", png.left(png.indexOf("IDAT") - 4),
         [&](const QString& path) { return append(path, png.mid(png.indexOf("IDAT") - 4)); }},
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2),
         [&](const QString& path) { return append(path, jpeg.mid(jpeg.size() / 2)); }},
        {"no image at all, replaced by one", "not an image yet",
         [&](const QString& path) { return replace(path, png); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LibraryFixture fixture;
        ScreenshotStore& store = fixture.makeStore();
        QSignalSpy thumbnails(&store, &ScreenshotStore::thumbnailChanged);
        const QString path = writeFile(fixture.folder + QStringLiteral("/Screenshot.")
                                           + (testCase.name[0] == 'J' ? QStringLiteral("jpg") : QStringLiteral("png")),
                                       testCase.first);
        ASSERT_TRUE(store.ingestScreenshot(path, std::nullopt));
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.size() >= 1; }, 10000));
        const QUuid id = store.items().first().id;
        ASSERT_FALSE(showsTheWholePicture(store.thumbnails().thumbnail(id)));

        ASSERT_TRUE(testCase.complete(path));
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsTheWholePicture(store.thumbnails().thumbnail(id)); }, 10000));
    }
}
