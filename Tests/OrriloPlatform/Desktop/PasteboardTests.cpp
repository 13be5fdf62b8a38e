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
#include <QUrl>
#include <gtest/gtest.h>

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

} // namespace

// One file goes on the clipboard as the file at once; its picture follows once checked off the GUI
// thread: a PNG's own bytes as "image/png", every other image format offered and encoded only when
// asked for, off the GUI thread too, and kept only while the pastes that carry it last.
TEST(Pasteboard, AFileGoesOnAtOnceAndItsPictureFollowsAsTheFilesOwnBytes)
{
    TestEnvironment environment;
    const QByteArray png = encoded(sampleImage(), "PNG");
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);

    ASSERT_TRUE(Pasteboard::writeFiles({path}));
    const QMimeData* files = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(imageFormats(files).isEmpty());

    Pasteboard::waitForPictures();
    const auto* picture = qobject_cast<const PasteboardPicture*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(picture->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(path).toEncoded());
    EXPECT_EQ(imageFormats(picture).value(0), QStringLiteral("image/png"));
    EXPECT_TRUE(imageFormats(picture).contains(QStringLiteral("image/bmp")));
    EXPECT_EQ(picture->data(QStringLiteral("image/png")), png);
    EXPECT_EQ(picture->ownType(), QStringLiteral("image/png"));
    // Not at hand: nothing rather than an encoding on the GUI thread.
    EXPECT_TRUE(picture->data(QStringLiteral("image/bmp")).isEmpty());

    auto* asked = const_cast<PasteboardPicture*>(picture);
    PasteboardPicture::Bytes first;
    asked->prepare(QStringLiteral("image/bmp"), [&](PasteboardPicture::Bytes bytes) { first = std::move(bytes); });
    Pasteboard::waitForPictures();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QImage::fromData(*first, "BMP").convertToFormat(QImage::Format_RGB32), sampleImage());
    // A paste of the same format meanwhile shares the encoding, at once.
    PasteboardPicture::Bytes second;
    asked->prepare(QStringLiteral("image/bmp"), [&](PasteboardPicture::Bytes bytes) { second = std::move(bytes); });
    EXPECT_EQ(second.get(), first.get());
    // The file's own bytes are handed out as they are.
    PasteboardPicture::Bytes own;
    asked->prepare(QStringLiteral("image/png"), [&](PasteboardPicture::Bytes bytes) { own = std::move(bytes); });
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
    auto* picture = qobject_cast<PasteboardPicture*>(const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData()));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ownType(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(picture->data(QStringLiteral("image/jpeg")), jpeg);

    PasteboardPicture::Bytes png;
    picture->prepare(QStringLiteral("image/png"), [&](PasteboardPicture::Bytes bytes) { png = std::move(bytes); });
    Pasteboard::waitForPictures();
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(QImage::fromData(*png, "PNG"), QImage::fromData(jpeg, "JPEG"));
}

// Only files: several files, a file that does not read as an image, and a file that a later copy
// replaced before its check ended.
TEST(Pasteboard, NoPictureFollowsForSeveralFilesAnUnreadableFileOrALaterCopy)
{
    TestEnvironment environment;
    const QString shot = writeFile(environment.path(QStringLiteral("Shot.png")), encoded(sampleImage(), "PNG"));
    const QString text = writeFile(environment.path(QStringLiteral("notes.png")), "not an image");
    const struct
    {
        const char* name;
        QStringList copied;
        QStringList later;
    } cases[] = {
        {"several files", {shot, text}, {}},
        {"not an image", {text}, {}},
        {"a later copy", {shot}, {text}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_TRUE(Pasteboard::writeFiles(testCase.copied));
        const QStringList onTheClipboard = testCase.later.isEmpty() ? testCase.copied : testCase.later;
        if (!testCase.later.isEmpty())
            Pasteboard::write(std::nullopt, testCase.later);
        Pasteboard::waitForPictures();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(imageFormats(data).isEmpty()) << imageFormats(data).join(QLatin1Char(' ')).toStdString();
        QList<QUrl> urls;
        for (const QString& path : onTheClipboard)
            urls.append(QUrl::fromLocalFile(path));
        EXPECT_EQ(data->urls(), urls);
    }
}

// A file changed after its check is not encoded anew: the bytes pasted are those checked.
TEST(Pasteboard, AFileChangedAfterItsCheckKeepsItsCheckedBytesAndEncodesNothingElse)
{
    TestEnvironment environment;
    const QByteArray png = encoded(sampleImage(), "PNG");
    const QString path = writeFile(environment.path(QStringLiteral("Shot.png")), png);
    ASSERT_TRUE(Pasteboard::writeFiles({path}));
    Pasteboard::waitForPictures();
    auto* picture = qobject_cast<PasteboardPicture*>(const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData()));
    ASSERT_NE(picture, nullptr);

    QImage other(64, 48, QImage::Format_RGB32);
    other.fill(Qt::green);
    writeFile(path, encoded(other, "PNG") + QByteArray(64, '\0'));
    std::optional<PasteboardPicture::Bytes> answered;
    picture->prepare(QStringLiteral("image/bmp"), [&](PasteboardPicture::Bytes bytes) { answered = std::move(bytes); });
    Pasteboard::waitForPictures();
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, nullptr);
    EXPECT_FALSE(picture->formats().contains(QStringLiteral("image/bmp")));
    EXPECT_EQ(picture->data(QStringLiteral("image/png")), png);
}
