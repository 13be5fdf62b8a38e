#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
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
