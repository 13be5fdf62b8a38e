#include "LibraryFixture.h"
#include "TestPictures.h"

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

// Another program writes an item's file again, in place or by a rename over it: the item keeps its
// identity, date, place, pin and the selection, and its thumbnail becomes the new picture. A file of
// no item changes nothing.
TEST(ScreenshotStore, ARewrittenFileKeepsItsItemAndShowsItsNewPicture)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString older = fixture.makeImage(QStringLiteral("older.png"), QSize(40, 30), Qt::red);
    const QString newer = fixture.makeImage(QStringLiteral("newer.png"), QSize(40, 30), Qt::yellow);
    ASSERT_TRUE(store.ingestScreenshot(older, std::nullopt));
    ASSERT_TRUE(store.ingestScreenshot(newer, std::nullopt));
    // The strip shows both.
    store.thumbnails().setWanted({store.items().at(0).id, store.items().at(1).id}, {});
    store.waitForThumbnailRendering();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return store.thumbnails().thumbnail(store.items().at(1).id).has_value(); }, 10000));
    const QList<ScreenshotItem> before = store.items();
    const auto colourOf = [&](int index) {
        const std::optional<QImage> thumbnail = store.thumbnails().thumbnail(store.items().at(index).id);
        return thumbnail ? thumbnail->pixelColor(140, 60) : QColor();
    };
    ASSERT_EQ(colourOf(1), QColor(Qt::red));

    const struct
    {
        const char* name;
        std::function<bool(const QString&)> rewrite;
        QColor color;
    } cases[] = {
        {"in place", [](const QString& path) { return !writeFile(path, twoTone("PNG")).isEmpty(); }, Qt::green},
        {"renamed over", [](const QString& path) { return replace(path, TestPictures::solidPng(Qt::blue)); }, Qt::blue},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.rewrite(older));
        EXPECT_TRUE(store.refreshRewrittenScreenshot(older));
        EXPECT_TRUE(QTest::qWaitFor([&] { return colourOf(1) == row.color; }, 10000))
            << colourOf(1).name().toStdString();
        ASSERT_EQ(store.items().size(), 2);
        EXPECT_EQ(store.items().at(1).id, before.at(1).id);
        EXPECT_EQ(store.items().at(1).createdAt, before.at(1).createdAt);
        EXPECT_EQ(store.items().at(1).fileSize, QFileInfo(older).size());
        EXPECT_EQ(store.items().at(0).id, before.at(0).id);
        EXPECT_EQ(store.selectedItemID(), before.at(0).id);
    }
    // A file of no item: the caller learns so, and the library stays as it was.
    EXPECT_FALSE(store.refreshRewrittenScreenshot(fixture.folder + QStringLiteral("/unknown.png")));
    EXPECT_EQ(store.items().size(), 2);
}
