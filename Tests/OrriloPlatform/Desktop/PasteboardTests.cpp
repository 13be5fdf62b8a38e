#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

namespace {

QImage sampleImage()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    QPainter(&image).fillRect(0, 0, 32, 24, QColor(240, 200, 10));
    return image;
}

} // namespace

TEST(Pasteboard, AnImageAndItsFileAreOfferedAsPngUrisAndCopiedFiles)
{
    TestEnvironment environment;
    const QString path = writeFile(environment.path(QStringLiteral("shots/Shot #1 100%.png")), "x");
    Pasteboard::write(sampleImage(), {path});

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), sampleImage());
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), sampleImage());

    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile(), path);
    const QByteArray fileUrl = QUrl::fromLocalFile(path).toEncoded();
    EXPECT_TRUE(fileUrl.contains("%23") && fileUrl.contains("%25")) << fileUrl.toStdString();
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + fileUrl);
}

// A name that is no UTF-8 (a Latin-1 "café" from an old disk) goes on the clipboard as its own
// bytes, which a file manager pasting it opens; not as the U+FFFD it shows as.
TEST(Pasteboard, AFileNamedInLatin1IsOfferedUnderItsOwnBytes)
{
    TestEnvironment environment;
    const QByteArray folder = QFile::encodeName(environment.path(QStringLiteral("shots")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
    const QString path = PathEncoding::decode(folder + "/caf\xe9 1.png");
    ASSERT_TRUE(ExclusiveFile::create(path, "x", 0644, FileDurability::cached));
    Pasteboard::write(std::nullopt, {path});

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray fileUrl =
        "file://" + QUrl::toPercentEncoding(QString::fromLatin1(folder), "/") + "/caf%E9%201.png";
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + fileUrl);
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")).trimmed(), fileUrl);
}

TEST(Pasteboard, SeveralFilesWithoutAnImageAreFileUrlsInOrder)
{
    TestEnvironment environment;
    const QString first = writeFile(environment.path(QStringLiteral("b.png")), "x");
    const QString second = writeFile(environment.path(QStringLiteral("a.png")), "x");
    Pasteboard::write(std::nullopt, {first, second});

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasImage());
    EXPECT_FALSE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(first).toEncoded() + "\n" + QUrl::fromLocalFile(second).toEncoded());
}

TEST(Pasteboard, WritingReplacesAndClearingEmpties)
{
    TestEnvironment environment;
    Pasteboard::write(sampleImage(), {writeFile(environment.path(QStringLiteral("a.png")), "x")});
    Pasteboard::write(sampleImage(), {});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_FALSE(data->hasUrls());
    EXPECT_FALSE(data->hasFormat(QStringLiteral("x-special/gnome-copied-files")));

    Pasteboard::clearContents();
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data == nullptr || data->formats().isEmpty());
}

namespace {

// PNG is stored without compression, as another program may write it: no encoding of the picture
// gives its bytes again.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "PNG") == 0)
        writer.setQuality(100);
    writer.write(image);
    return bytes;
}

QStringList imageFormats(const QMimeData* data)
{
    QStringList formats = data ? data->formats() : QStringList();
    formats.removeIf([](const QString& format) { return !format.startsWith(QLatin1String("image/")); });
    return formats;
}

// Holds the threads that read and encode the clipboard's pictures until released, so that what a
// copy offers before its file's bytes are read can be seen.
class HeldPictureThreads
{
public:
    HeldPictureThreads()
    {
        for (int i = 0; i < PasteboardPicture::threads().maxThreadCount(); ++i)
            PasteboardPicture::threads().start([this] { m_release.acquire(); });
    }
    ~HeldPictureThreads() { release(); }
    void release()
    {
        if (!m_released)
            m_release.release(PasteboardPicture::threads().maxThreadCount());
        m_released = true;
    }

private:
    QSemaphore m_release;
    bool m_released = false;
};

PasteboardPicture* clipboardPicture()
{
    return qobject_cast<PasteboardPicture*>(const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData()));
}

} // namespace

// One file whose header reads as an image goes on the clipboard as the file and as its picture at
// once, in every image format, before anything of the file but its header was read: a PNG's own
// bytes as "image/png" once read off the GUI thread (a paste that asks sooner waits for them),
// every other format encoded only when asked for, off the GUI thread too, and kept only while the
// pastes that carry it last.
TEST(Pasteboard, AFileGoesOnWithItsPictureOfferedAtOnceAndItsOwnBytesFollow)
{
    TestEnvironment environment;
    const QByteArray png = encoded(sampleImage(), "PNG");
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);

    HeldPictureThreads held;
    ASSERT_TRUE(Pasteboard::writeFiles({path}));
    PasteboardPicture* picture = clipboardPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(picture->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    // The copy's time first (a keeper may lose the first it reads), what is at hand before what is
    // encoded.
    EXPECT_EQ(picture->formats().mid(0, 4),
              (QStringList{QStringLiteral("TIMESTAMP"), QStringLiteral("image/png"), QStringLiteral("text/uri-list"),
                           QStringLiteral("x-special/gnome-copied-files")}));
    EXPECT_TRUE(imageFormats(picture).contains(QStringLiteral("image/bmp")));
    EXPECT_EQ(picture->ownType(), QStringLiteral("image/png"));
    // Not read yet: nothing rather than a read on the GUI thread, and a paste waits.
    EXPECT_TRUE(picture->data(QStringLiteral("image/png")).isEmpty());
    std::optional<PasteboardPicture::Bytes> early;
    picture->prepare(QStringLiteral("image/png"), [&](PasteboardPicture::Bytes bytes) { early = std::move(bytes); });
    EXPECT_FALSE(early.has_value());

    held.release();
    Pasteboard::waitForPictures();
    ASSERT_TRUE(early.has_value());
    ASSERT_NE(*early, nullptr);
    EXPECT_EQ(**early, png);
    EXPECT_EQ(picture->data(QStringLiteral("image/png")), png);
    // Not at hand: nothing rather than an encoding on the GUI thread.
    EXPECT_TRUE(picture->data(QStringLiteral("image/bmp")).isEmpty());

    PasteboardPicture::Bytes first;
    picture->prepare(QStringLiteral("image/bmp"), [&](PasteboardPicture::Bytes bytes) { first = std::move(bytes); });
    Pasteboard::waitForPictures();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QImage::fromData(*first, "BMP").convertToFormat(QImage::Format_RGB32), sampleImage());
    // A paste of the same format meanwhile shares the encoding, at once.
    PasteboardPicture::Bytes second;
    picture->prepare(QStringLiteral("image/bmp"), [&](PasteboardPicture::Bytes bytes) { second = std::move(bytes); });
    EXPECT_EQ(second.get(), first.get());
    // The file's own bytes are handed out as they are.
    PasteboardPicture::Bytes own;
    picture->prepare(QStringLiteral("image/png"), [&](PasteboardPicture::Bytes bytes) { own = std::move(bytes); });
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(*own, png);

    // Once the pastes let go, the encoding goes; only the file's bytes stay.
    const std::weak_ptr<const QByteArray> encoding = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(encoding.expired());
    EXPECT_TRUE(picture->data(QStringLiteral("image/bmp")).isEmpty());
    EXPECT_EQ(picture->data(QStringLiteral("image/png")), png);
}

// A JPEG keeps its own bytes as "image/jpeg"; its PNG is encoded when asked for.
TEST(Pasteboard, AnotherFormatIsOfferedAsItsOwnBytesAndAsPng)
{
    TestEnvironment environment;
    const QByteArray jpeg = encoded(sampleImage(), "JPEG");
    const QString path = writeFile(environment.path(QStringLiteral("Shot.jpg")), jpeg);
    ASSERT_TRUE(Pasteboard::writeFiles({path}));
    Pasteboard::waitForPictures();
    PasteboardPicture* picture = clipboardPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ownType(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(picture->data(QStringLiteral("image/jpeg")), jpeg);
    EXPECT_EQ(imageFormats(picture).mid(0, 2),
              (QStringList{QStringLiteral("image/jpeg"), QStringLiteral("image/png")}));

    PasteboardPicture::Bytes png;
    picture->prepare(QStringLiteral("image/png"), [&](PasteboardPicture::Bytes bytes) { png = std::move(bytes); });
    Pasteboard::waitForPictures();
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(QImage::fromData(*png, "PNG"), QImage::fromData(jpeg, "JPEG"));
}

// Only files, judged by the header alone: several files, and one file whose header reads as no
// image that decodes (not an image at all, a PNG signature before a broken header, a picture its
// header declares larger than the decode limit, nothing at all).
TEST(Pasteboard, OnlyTheFilesGoForSeveralFilesOrAFileWhoseHeaderReadsAsNoImage)
{
    TestEnvironment environment;
    const QByteArray png = encoded(sampleImage(), "PNG");
    const QString shot = writeFile(environment.path(QStringLiteral("Shot.png")), png);
    // A bitmap whose header declares 60000 x 60000 pixels: past the decode limit, whatever follows.
    QByteArray huge = encoded(sampleImage(), "BMP");
    huge.replace(18, 8, QByteArray::fromHex("60ea000060ea0000"));
    const struct
    {
        const char* name;
        QStringList copied;
    } cases[] = {
        {"several files", {shot, writeFile(environment.path(QStringLiteral("Other.png")), png)}},
        {"not an image", {writeFile(environment.path(QStringLiteral("notes.png")), "not an image")}},
        {"a signature before a broken header",
         {writeFile(environment.path(QStringLiteral("broken.png")), png.left(8) + QByteArray(64, 'x'))}},
        {"larger than the decode limit", {writeFile(environment.path(QStringLiteral("huge.bmp")), huge)}},
        {"empty", {writeFile(environment.path(QStringLiteral("empty.png")), QByteArray())}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_TRUE(Pasteboard::writeFiles(testCase.copied));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(clipboardPicture(), nullptr);
        EXPECT_TRUE(imageFormats(data).isEmpty()) << imageFormats(data).join(QLatin1Char(' ')).toStdString();
        QList<QUrl> urls;
        for (const QString& path : testCase.copied)
            urls.append(QUrl::fromLocalFile(path));
        EXPECT_EQ(data->urls(), urls);
    }
}

// The bytes pasted are those of the file as it was copied: a file changed after its bytes were
// read keeps them and encodes nothing else; one changed before offers no image format any more.
TEST(Pasteboard, AFileChangedAfterItWasCopiedIsPastedAsItWasOrNotAtAll)
{
    TestEnvironment environment;
    const QByteArray png = encoded(sampleImage(), "PNG");
    QImage other(64, 48, QImage::Format_RGB32);
    other.fill(Qt::green);
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "changed after its bytes were read" : "changed before");
        const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);
        std::optional<HeldPictureThreads> held;
        if (!readFirst)
            held.emplace();
        ASSERT_TRUE(Pasteboard::writeFiles({path}));
        if (readFirst)
            Pasteboard::waitForPictures();
        writeFile(path, encoded(other, "PNG") + QByteArray(64, '\0'));
        held.reset();
        PasteboardPicture* picture = clipboardPicture();
        ASSERT_NE(picture, nullptr);

        std::optional<PasteboardPicture::Bytes> own;
        picture->prepare(QStringLiteral("image/png"), [&](PasteboardPicture::Bytes bytes) { own = std::move(bytes); });
        std::optional<PasteboardPicture::Bytes> bitmap;
        picture->prepare(QStringLiteral("image/bmp"),
                         [&](PasteboardPicture::Bytes bytes) { bitmap = std::move(bytes); });
        Pasteboard::waitForPictures();
        ASSERT_TRUE(own.has_value() && bitmap.has_value());
        EXPECT_EQ(*bitmap, nullptr);
        EXPECT_FALSE(picture->formats().contains(QStringLiteral("image/bmp")));
        if (readFirst) {
            ASSERT_NE(*own, nullptr);
            EXPECT_EQ(**own, png);
            EXPECT_EQ(picture->data(QStringLiteral("image/png")), png);
        } else {
            EXPECT_EQ(*own, nullptr);
            EXPECT_FALSE(picture->formats().contains(QStringLiteral("image/png")));
        }
    }
}
