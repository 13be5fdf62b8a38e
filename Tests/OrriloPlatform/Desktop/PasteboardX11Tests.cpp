#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

struct Reading
{
    bool ok = false;
    QByteArray output;
};

// Reads the clipboard as another X client does, while this process keeps serving it.
Reading readWithXclip(const QString& target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (!xclip.waitForStarted(10000))
        return {};
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 20000)) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return {xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0, xclip.readAllStandardOutput()};
}

} // namespace

TEST(PasteboardOnX11, AnotherApplicationReadsTheImageAndTheFiles)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "needs xclip";
    TestEnvironment environment;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    const QString first = writeFile(environment.path(QStringLiteral("shots/Shot 1.png")), "x");
    const QString second = writeFile(environment.path(QStringLiteral("shots/Shot 2.png")), "x");

    Pasteboard::write(image, {first, second});
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 10000));

    const Reading targets = readWithXclip(QStringLiteral("TARGETS"));
    ASSERT_TRUE(targets.ok);
    for (const char* target : {"image/png", "text/uri-list", "x-special/gnome-copied-files"})
        EXPECT_TRUE(targets.output.split('\n').contains(target)) << target << " in " << targets.output.toStdString();

    const Reading png = readWithXclip(QStringLiteral("image/png"));
    ASSERT_TRUE(png.ok);
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(png.output, "PNG"));
    EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), image);

    const QByteArray firstUrl = QUrl::fromLocalFile(first).toEncoded();
    const QByteArray secondUrl = QUrl::fromLocalFile(second).toEncoded();
    const Reading uris = readWithXclip(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uris.ok);
    EXPECT_EQ(uris.output.trimmed().split('\n').size(), 2);
    EXPECT_EQ(uris.output.simplified(), firstUrl + ' ' + secondUrl);

    const Reading copied = readWithXclip(QStringLiteral("x-special/gnome-copied-files"));
    ASSERT_TRUE(copied.ok);
    EXPECT_EQ(copied.output, "copy\n" + firstUrl + '\n' + secondUrl);

    Pasteboard::clearContents();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 10000));
    const Reading cleared = readWithXclip(QStringLiteral("image/png"));
    EXPECT_TRUE(!cleared.ok || cleared.output.isEmpty());
}
