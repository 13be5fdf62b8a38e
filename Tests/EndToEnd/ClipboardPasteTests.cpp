// The island's copy pasted by the desktop's programs the moment a user would paste: 0.1 s after
// Ctrl+C, by xclip, by a GTK 3 program and by a Qt program, for a 1080p and an 8K screenshot; and
// copies that hold beside Xfce's clipboard keeper, xfce4-clipman. Each test on an X server and a
// session bus of its own.
#include "ClipboardRun.h"
#include "DesktopProgram.h"
#include "OtherXClient.h"
#include "TestPictures.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

namespace {

bool hasPrograms(const QStringList& programs)
{
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
}

// The pixels a paste program wrote ("orrilo-raw WIDTH HEIGHT CHANNELS STRIDE\n", then the rows of
// RGB or RGBA bytes), as 32-bit pixels; null when there are none.
QImage rawPixels(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> header = file.readLine().trimmed().split(' ');
    if (header.size() != 5 || header.first() != "orrilo-raw")
        return {};
    const int width = header[1].toInt();
    const int height = header[2].toInt();
    const int channels = header[3].toInt();
    const qsizetype stride = header[4].toLongLong();
    const QByteArray rows = file.readAll();
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || rows.size() < stride * height)
        return {};
    const QImage image(reinterpret_cast<const uchar*>(rows.constData()), width, height, stride,
                       channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    return image.convertToFormat(QImage::Format_RGB32);
}

QString uri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

// What a paste program brought, for a failure's message: the bytes pasted are too many to print.
std::string describe(const QByteArray& pasted, const QByteArray& file)
{
    return QStringLiteral("%1 bytes pasted, the file has %2").arg(pasted.size()).arg(file.size()).toStdString();
}

struct Screenshot
{
    const char* name;
    QSize size;
};

class PasteMomentsAfterCopy : public ::testing::TestWithParam<Screenshot>
{};

} // namespace

// Each program pastes 0.1 s after Ctrl+C, with other data on the clipboard before the key: what
// it gets was offered by the copy itself. xclip gets the file's bytes, the GTK and the Qt program
// its pixels.
TEST_P(PasteMomentsAfterCopy, EveryProgramGetsTheWholePicture)
{
    if (!hasPrograms({QStringLiteral("xclip"), QStringLiteral("xdotool"), QStringLiteral("/usr/bin/python3")}))
        GTEST_SKIP() << "needs xclip, xdotool and python3";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QByteArray file = TestPictures::screenshotPng(GetParam().size);
    const QString shot = run.shootShown(QStringLiteral("Screenshot 2026-12-15 at 09.00.00.png"), file);
    ASSERT_FALSE(shot.isEmpty());
    const QImage pixels = QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32);
    const QString output = run.environment.path(QStringLiteral("pasted"));

    const struct
    {
        const char* name;
        std::function<ProgramRun()> paste;
        // Whether the program hands over the file's bytes, else its pixels.
        bool bytes;
    } programs[] = {
        {"xclip", [&] { return run.xclip(QStringLiteral("image/png")); }, true},
        {"a GTK program",
         [&] {
             return runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORRILO_TEST_GTK_PASTE), output},
                               run.desktopEnvironment(), 120000);
         },
         false},
        {"a Qt program",
         [&] { return runProgram(QStringLiteral(ORRILO_TEST_QT_PASTE), {output}, run.desktopEnvironment(), 120000); },
         false},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program.name);
        QFile::remove(output);
        ASSERT_TRUE(run.copyText("copied before"));
        ASSERT_TRUE(run.pressCopy());
        // As a user pastes right after copying.
        QThread::msleep(100);
        const ProgramRun pasted = program.paste();
        EXPECT_EQ(pasted.exitCode, 0) << pasted.standardError.toStdString();
        if (program.bytes)
            EXPECT_TRUE(pasted.standardOutput == file) << describe(pasted.standardOutput, file);
        else
            EXPECT_TRUE(rawPixels(output) == pixels) << rawPixels(output).size().width();
        EXPECT_EQ(run.clipboardFiles(), uri(shot));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Screenshots, PasteMomentsAfterCopy,
                         ::testing::Values(Screenshot{"1080p", QSize(1920, 1080)}, Screenshot{"8K", QSize(7680, 4320)}),
                         [](const ::testing::TestParamInfo<Screenshot>& info) { return info.param.name; });

namespace {

// The configuration service xfce4-clipman reads its settings from; started by the test, not by the
// bus, which starts no service of its own accord.
const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

} // namespace

// Xfce's clipboard keeper reads everything a copy offers and puts its own last entry back when the
// clipboard empties. Each of several copies from the island, after text copied elsewhere, stays
// Orrilo's: no change of owner follows it, its picture and files still paste once clipman has had
// time to read them all, with a fresh clipman and with one that keeps a history.
TEST(ClipboardEndToEnd, CopiesFromTheIslandHoldBesideXfce4Clipman)
{
    if (!hasPrograms({QStringLiteral("xfce4-clipman"), xfconfd, QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs xfce4-clipman, xfconfd, xclip and xdotool";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    DesktopProgram configuration(xfconfd, {}, run.sessionEnvironment());
    ASSERT_TRUE(run.app.waitFor([&] { return run.busHasName(QStringLiteral("org.xfce.Xfconf")); }));
    DesktopProgram clipman(QStringLiteral("xfce4-clipman"), {}, run.sessionEnvironment());
    OtherXClient observer(run.display.name());
    ASSERT_TRUE(run.app.waitFor([&] { return observer.isOwned("CLIPBOARD_MANAGER"); }, 20000));
    const QByteArray file = TestPictures::screenshotPng(QSize(1280, 800));
    const QString shot = run.shootShown(QStringLiteral("Screenshot 2026-12-15 at 10.00.00.png"), file);
    ASSERT_FALSE(shot.isEmpty());

    // The first copy meets a fresh clipman, the later ones one with text and earlier copies kept.
    for (int copy = 1; copy <= 6; ++copy) {
        SCOPED_TRACE(copy);
        if (copy > 1)
            ASSERT_TRUE(run.copyText("copied elsewhere " + QByteArray::number(copy)));
        observer.watchOwner("CLIPBOARD");
        ASSERT_TRUE(run.copyWithKeys(shot)) << run.clipboardFiles().toStdString();
        const xcb_window_t orrilo = observer.owner("CLIPBOARD");
        // Clipman reads every format in turn (some encoded for it) and then keeps still.
        QThread::msleep(3000);
        EXPECT_EQ(observer.owner("CLIPBOARD"), orrilo);
        EXPECT_EQ(observer.ownerChanges(), QList<xcb_window_t>{orrilo});
        const ProgramRun pasted = run.xclip(QStringLiteral("image/png"));
        EXPECT_TRUE(pasted.standardOutput == file) << describe(pasted.standardOutput, file);
        EXPECT_EQ(run.clipboardFiles(), uri(shot));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
