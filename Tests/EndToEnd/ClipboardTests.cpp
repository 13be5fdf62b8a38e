// The clipboard of the real bundle among the desktop's own programs: pcmanfm as the target of a
// drag out of the island, xfsettingsd as the clipboard manager that keeps a copy once Orrilo has
// quit; and among programs that paste as the X protocol lets any program do it. Each test on an X
// server and a session bus of its own.
#include "ClipboardRun.h"
#include "DesktopProgram.h"
#include "OrriloPlatform/Desktop/X11PictureRequests.h"
#include "OtherXClient.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>
#include <iostream>

#include <csignal>

namespace {

const QString island = QStringLiteral("Island");

QString uri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

bool hasPrograms(const QStringList& programs)
{
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
}

// The configuration service xfsettingsd reads its settings from; started by the test, not by the
// bus, which starts no service of its own accord.
const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

} // namespace

TEST(ClipboardEndToEnd, CopyTakesAfterAScreenshotWasDraggedIntoPcmanfm)
{
    if (!hasPrograms({QStringLiteral("pcmanfm"), QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs pcmanfm, xclip and xdotool";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString name = QStringLiteral("Screenshot 2026-12-14 at 17.00.00.png");
    const QString shot = run.shootShown(name, solidPng(Qt::darkCyan));
    ASSERT_FALSE(shot.isEmpty());
    const QRect frame = *run.display.visibleFrame(island);

    // pcmanfm shows a folder of its own at the left of the screen.
    const QString dropFolder = run.environment.path(QStringLiteral("Dropped"));
    QDir().mkpath(dropFolder);
    DesktopProgram pcmanfm(QStringLiteral("pcmanfm"), {dropFolder}, run.sessionEnvironment());
    QString window;
    ASSERT_TRUE(run.app.waitFor([&] {
        window = run.display.visibleWindows(QStringLiteral("Dropped")).value(0);
        return !window.isEmpty();
    }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("windowsize"), window, QStringLiteral("700"), QStringLiteral("600")}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.frame(window) == QRect(0, 0, 700, 600); }));

    // The preview card is dragged onto pcmanfm's file list, which copies the file in.
    const QPoint card(frame.left() + frame.width() / 2, frame.top() + 3 + 30 + 2 + 64);
    const QPoint into(350, 350);
    OtherXClient observer(run.display.name());
    ASSERT_TRUE(run.pointAt(card));
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Into pcmanfm only once the drag has started: the application owns the drag's selection.
    ASSERT_TRUE(run.pointAt(card + (into - card) / 16) && run.pointAt(card + (into - card) * 2 / 16));
    ASSERT_TRUE(run.app.waitFor([&] { return observer.isOwned("XdndSelection"); }));
    for (int step = 3; step <= 16; ++step) {
        ASSERT_TRUE(run.pointAt(card + (into - card) * step / 16));
        QTest::qWait(40);
    }
    QTest::qWait(200);
    ASSERT_TRUE(run.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QString dropped = dropFolder + QLatin1Char('/') + name;
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo(dropped).size() == QFileInfo(shot).size(); }))
        << run.app.standardError().toStdString();

    // Back on the island, Ctrl+C puts the screenshot on the clipboard.
    ASSERT_TRUE(run.pointAt(frame.center()));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(island); }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")}));
    EXPECT_TRUE(run.app.waitFor([&] { return run.clipboardFiles() == uri(shot); }))
        << run.clipboardFiles().toStdString();
    // The picture follows once checked, its pixels the file's.
    QImage copied;
    ASSERT_TRUE(run.app.waitFor([&] { return !(copied = run.clipboardImage()).isNull(); }));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), QImage(shot).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(copied.pixelColor(80, 50), QColor(Qt::darkCyan));
    EXPECT_FALSE(run.app.standardError().contains("Cannot set X11 selection owner"));
    EXPECT_FALSE(run.app.standardError().contains("Failed to copy"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(ClipboardEndToEnd, TheCopiedScreenshotOutlivesOrriloUnderXfsettingsdsClipboardManager)
{
    if (!hasPrograms({QStringLiteral("xfsettingsd"), xfconfd, QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs xfsettingsd, xfconfd, xclip and xdotool";
    // Quit from the menu, and SIGTERM as at logout.
    for (const bool fromTheMenu : {true, false}) {
        SCOPED_TRACE(fromTheMenu ? "quit from the menu" : "SIGTERM");
        ClipboardRun run;
        ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
        DesktopProgram configuration(xfconfd, {}, run.sessionEnvironment());
        ASSERT_TRUE(run.app.waitFor([&] { return run.busHasName(QStringLiteral("org.xfce.Xfconf")); }));
        // Without waiting for a window manager, which this display has none of.
        DesktopProgram settings(QStringLiteral("xfsettingsd"),
                                {QStringLiteral("--disable-wm-check"), QStringLiteral("--no-daemon")},
                                run.sessionEnvironment());
        OtherXClient client(run.display.name());
        ASSERT_TRUE(run.app.waitFor([&] { return client.isOwned("CLIPBOARD_MANAGER"); }, 20000));

        const QString shot =
            run.shootShown(QStringLiteral("Screenshot 2026-12-14 at 18.00.00.png"), solidPng(Qt::darkMagenta));
        ASSERT_FALSE(shot.isEmpty());
        ASSERT_TRUE(run.copyWithToolbar(shot)) << run.clipboardFiles().toStdString();

        if (fromTheMenu) {
            ASSERT_TRUE(run.quitFromTheMenu());
            EXPECT_EQ(run.app.waitForExit(), 0);
        } else {
            EXPECT_EQ(run.app.stop(SIGTERM), 0);
        }
        // The manager holds the copy once Orrilo is gone.
        EXPECT_EQ(run.clipboardFiles(), uri(shot));
        const QImage kept = run.clipboardImage();
        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), QImage(shot).convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(kept.pixelColor(80, 50), QColor(Qt::darkMagenta));
        EXPECT_FALSE(run.app.standardError().contains("Failed to hand the clipboard"))
            << run.app.standardError().toStdString();
    }
}

TEST(ClipboardEndToEnd, AClipboardManagerThatNeverAnswersHoldsTheQuitForTwoSecondsAtMost)
{
    if (!hasPrograms({QStringLiteral("xclip"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs xclip and xdotool";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    OtherXClient hungManager(run.display.name());
    ASSERT_TRUE(hungManager.take("CLIPBOARD_MANAGER"));
    const QString shot =
        run.shootShown(QStringLiteral("Screenshot 2026-12-14 at 19.00.00.png"), solidPng(Qt::darkGreen));
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.copyWithToolbar(shot)) << run.clipboardFiles().toStdString();

    // The quit ends on its own, well before the signal's grace period would end it, and says why
    // the clipboard was not kept.
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
    EXPECT_TRUE(run.app.standardError().contains(
        "Failed to hand the clipboard to the clipboard manager: no answer within 2000 ms"))
        << run.app.standardError().toStdString();
}

namespace {

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The window a run of orrilo-test-paste asked from, as it printed it first.
QByteArray windowOf(const ProgramRun& paste) { return paste.standardOutput.split('\n').value(0); }

// What a paste brought, for a failure's message: the bytes pasted are too many to print.
std::string describe(const QByteArray& pasted, const QByteArray& file)
{
    return QStringLiteral("%1 bytes pasted, the file has %2; a PNG signature first: %3")
        .arg(pasted.size())
        .arg(file.size())
        .arg(pasted.startsWith("\x89PNG") ? QStringLiteral("yes") : QStringLiteral("no"))
        .toStdString();
}

} // namespace

// The island's screenshot (a 4K screen of noise, some 25 MB as PNG: it goes in pieces) pasted by
// one program after another as the X protocol lets any do it: each gets the file's bytes whole (or
// the picture in the format it asked for, or a refusal), whatever the pastes before it did.
TEST(ClipboardEndToEnd, EveryPasteGetsThePictureWholeWhateverThePastesBeforeItDid)
{
    if (!hasPrograms({QStringLiteral("xclip"), QStringLiteral("xdotool"), QStringLiteral("xprop")}))
        GTEST_SKIP() << "needs xclip, xdotool and xprop";
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QByteArray file = TestPictures::noisePng(QSize(3840, 2160));
    const QString shot = run.shootShown(QStringLiteral("Screenshot 2026-12-14 at 20.00.00.png"), file);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.copyWithKeys(shot)) << run.clipboardFiles().toStdString();
    const QImage picture = QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32);
    const QString output = run.environment.path(QStringLiteral("pasted"));
    const QStringList png{QStringLiteral("--target"), QStringLiteral("image/png")};

    const struct
    {
        const char* name;
        std::function<void()> paste;
    } requestors[] = {
        {"xclip, whole",
         [&] {
             const ProgramRun pasted = run.xclip(QStringLiteral("image/png"));
             EXPECT_EQ(pasted.exitCode, 0);
             EXPECT_TRUE(pasted.standardOutput == file) << describe(pasted.standardOutput, file);
         }},
        {"killed half-way, then the same command again",
         [&] {
             const ProgramRun killed = run.paste(png + QStringList{QStringLiteral("--die-after-pieces"), "4"});
             EXPECT_EQ(killed.exitCode, -1) << killed.standardError.toStdString();
             const ProgramRun again = run.paste(png + QStringList{QStringLiteral("--output"), output});
             EXPECT_EQ(again.exitCode, 0) << again.standardError.toStdString();
             EXPECT_TRUE(readFile(output) == file) << describe(readFile(output), file);
             // The case in point is the server handing the new program the killed one's window; it does
             // so as soon as it has noticed the disconnection, which is not in this test's hands.
             if (windowOf(again) != windowOf(killed))
                 std::cerr << "note: the second paste got a new window, not the killed one's\n";
         }},
        {"gives up after some pieces and asks again into the same property",
         [&] {
             const ProgramRun pasted = run.paste(
                 png + QStringList{QStringLiteral("--give-up-after-pieces"), "4", QStringLiteral("--output"), output});
             EXPECT_EQ(pasted.exitCode, 0) << pasted.standardError.toStdString();
             EXPECT_TRUE(pasted.standardOutput.contains("gave up after 4 pieces"));
             EXPECT_TRUE(readFile(output) == file) << describe(readFile(output), file);
         }},
        {"the root window as the asker's own",
         [&] {
             const ProgramRun pasted =
                 run.paste(png + QStringList{QStringLiteral("--root"), QStringLiteral("--output"), output});
             EXPECT_EQ(pasted.exitCode, 0) << pasted.standardError.toStdString();
             EXPECT_TRUE(readFile(output) == file) << describe(readFile(output), file);
             // The island still follows the work area the desktop publishes on the root window.
             ASSERT_TRUE(run.pointAt(QPoint(10, 10)));
             for (const QRect area : {QRect(0, 0, 1280, 760), QRect(0, 30, 1280, 700)}) {
                 run.display.run(
                     QStringLiteral("xprop"),
                     {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
                      QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
                      QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())});
                 EXPECT_TRUE(run.app.waitFor([&] { return run.islandFrame() == DesktopRun::cornerOf(area, 232); }))
                     << run.display.visibleFrame(island).value_or(QRect()).y();
             }
         }},
        {"MULTIPLE, the picture asked for 2000 times",
         [&] {
             const ProgramRun pasted = run.paste(png + QStringList{QStringLiteral("--multiple"), "2000"});
             EXPECT_EQ(pasted.exitCode, 0) << pasted.standardError.toStdString();
             const QList<QByteArray> lines = pasted.standardOutput.trimmed().split('\n').mid(1);
             ASSERT_EQ(lines.size(), 2000);
             const QByteArray whole = QByteArray::number(file.size()) + ' ' + sha256(file);
             int served = 0;
             for (int i = 0; i < int(lines.size()); ++i) {
                 const QByteArray prefix = "pair " + QByteArray::number(i) + ' ';
                 if (lines[i] == prefix + "refused")
                     continue;
                 ++served;
                 EXPECT_EQ(lines[i], prefix + whole);
                 EXPECT_LT(i, X11PictureRequests::pairsPerRequest);
             }
             EXPECT_EQ(served, X11PictureRequests::pairsPerRequest);
         }},
        {"other formats, encoded for the paste, then the file's own bytes",
         [&] {
             for (const auto& [type, format] : {std::pair("image/bmp", "BMP"), std::pair("image/tiff", "TIFF"),
                                                std::pair("image/x-portable-pixmap", "PPM")}) {
                 SCOPED_TRACE(type);
                 const ProgramRun pasted = run.xclip(QString::fromLatin1(type));
                 EXPECT_EQ(pasted.exitCode, 0);
                 EXPECT_TRUE(QImage::fromData(pasted.standardOutput, format).convertToFormat(QImage::Format_RGB32)
                             == picture);
             }
             const ProgramRun own = run.xclip(QStringLiteral("image/png"));
             EXPECT_TRUE(own.standardOutput == file) << describe(own.standardOutput, file);
         }},
    };
    for (const auto& requestor : requestors) {
        SCOPED_TRACE(requestor.name);
        QFile::remove(output);
        requestor.paste();
    }
    // Nothing the askers did (dying, giving up) made the application's own requests fail.
    EXPECT_FALSE(run.app.standardError().contains("XCB error")) << run.app.standardError().toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
