// A copied screenshot after Orrilo has quit, under each desktop's own clipboard keeper run on the
// test's display and bus: the settings daemons of MATE, GNOME Flashback and Cinnamon and Xfce's
// xfce4-clipman, which take the copy when Orrilo hands it over or keep everything copied, KDE's
// Klipper, which keeps a history, and none at all. Where the desktop's keeper hands the picture on
// whole, Orrilo's own keeper ends on its own; where it cannot, or none runs, Orrilo's keeper holds
// the clipboard until another program copies. Pictures below and above what one request of the X
// protocol carries, up to a 4K screen's. Each test on an X server and a session bus of its own.
#include "ClipboardRun.h"
#include "DesktopProgram.h"
#include "OtherXClient.h"
#include "TestPictures.h"

#include <QCryptographicHash>
#include <QImage>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

struct Keeper
{
    const char* name;
    QString program;
    // What the keeper needs running first, besides the bus.
    QStringList before;
    // How the test knows it is ready: the manager's selection, else a name on the bus.
    QString busName;
    // It keeps the file's own bytes, and the file's address beside them; Klipper keeps a picture of
    // its own making alone.
    bool keepsTheBytes = true;
    // The largest picture it hands on itself; Orrilo's keeper keeps a larger one. MATE's keeper
    // (1.26) takes a copy in pieces whole, but hands anything over 262,144 bytes on in pieces it
    // never sends: it asks for the pasting window's property notices without listening for them
    // (its event filter sits on its own window and the saving program's alone), so it never hears
    // a piece taken.
    qsizetype handsOnUpTo = std::numeric_limits<qsizetype>::max();
};

const QString xfconfd = QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd");

const Keeper keepers[] = {
    {"MATE", QStringLiteral("mate-settings-daemon"), {}, {}, true, 262144},
    {"GnomeFlashback", QStringLiteral("/usr/libexec/gnome-flashback-clipboard"), {}, {}},
    {"Cinnamon", QStringLiteral("csd-clipboard"), {}, {}},
    {"Xfce4Clipman", QStringLiteral("xfce4-clipman"), {xfconfd}, {}},
    {"Klipper", QStringLiteral("klipper"), {}, QStringLiteral("org.kde.klipper"), false},
    {"None", {}, {}, {}, true, 0},
};

struct Picture
{
    const char* name;
    // A square of noise of this side: a PNG of three bytes a pixel.
    int side;
};

const Picture pictures[] = {{"200KB", 256}, {"300KB", 316}, {"2MB", 836}, {"25MB", 2890}};

void PrintTo(const Keeper& keeper, std::ostream* out) { *out << keeper.name; }
void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.name; }

bool hasProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

QString uri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

class KeptAfterQuit : public ::testing::TestWithParam<std::tuple<Keeper, Picture>>
{};

} // namespace

TEST_P(KeptAfterQuit, ThePicturePastesWhole)
{
    const auto& [keeper, picture] = GetParam();
    QStringList needed = keeper.before + QStringList{"xclip", "xdotool"};
    if (!keeper.program.isEmpty())
        needed << keeper.program;
    for (const QString& program : std::as_const(needed))
        if (!hasProgram(program))
            GTEST_SKIP() << "needs " << program.toStdString();
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    std::vector<std::unique_ptr<DesktopProgram>> programs;
    for (const QString& program : keeper.before)
        programs.push_back(std::make_unique<DesktopProgram>(program, QStringList(), run.sessionEnvironment()));
    if (keeper.before.contains(xfconfd)) {
        ASSERT_TRUE(run.app.waitFor([&] { return run.busHasName(QStringLiteral("org.xfce.Xfconf")); }));
    }
    if (!keeper.program.isEmpty())
        programs.push_back(std::make_unique<DesktopProgram>(keeper.program, QStringList(), run.sessionEnvironment()));
    OtherXClient observer(run.display.name());
    ASSERT_TRUE(keeper.program.isEmpty()
                || run.app.waitFor(
                    [&] {
                        return keeper.busName.isEmpty() ? observer.isOwned("CLIPBOARD_MANAGER")
                                                        : run.busHasName(keeper.busName);
                    },
                    30000));

    const QByteArray file = TestPictures::noisePng(QSize(picture.side, picture.side));
    const QString shot = run.shootShown(QStringLiteral("Screenshot 2026-12-15 at 11.00.00.png"), file);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.copyWithKeys(shot)) << run.clipboardFiles().toStdString();
    const xcb_window_t orrilo = observer.owner("CLIPBOARD");
    ASSERT_TRUE(run.quitFromTheMenu());
    EXPECT_EQ(run.app.waitForExit(), 0);

    // The clipboard settles: the desktop's keeper owns the copy and Orrilo's keeper, having found
    // that it hands the picture on whole, has ended; or Orrilo's keeper holds the clipboard.
    const bool handedOn = file.size() <= keeper.handsOnUpTo;
    ASSERT_TRUE(run.app.waitFor(
        [&] {
            const xcb_window_t owner = observer.owner("CLIPBOARD");
            if (!handedOn)
                return observer.windowName(owner) == "orrilo-clipboard-keeper";
            return owner != XCB_NONE && owner != orrilo && run.keeperProcesses().isEmpty();
        },
        60000))
        << run.app.standardError().toStdString() << "keepers left: " << run.keeperProcesses().size()
        << ", offered after the quit: " << run.clipboard(QStringLiteral("TARGETS")).replace('\n', ' ').toStdString();
    ASSERT_TRUE(run.offersPicture());

    const ProgramRun pasted = run.xclip(QStringLiteral("image/png"));
    EXPECT_EQ(pasted.exitCode, 0);
    if (keeper.keepsTheBytes) {
        EXPECT_TRUE(pasted.standardOutput == file)
            << pasted.standardOutput.size() << " bytes pasted, the file has " << file.size();
        EXPECT_EQ(run.clipboardFiles(), uri(shot));
    } else {
        EXPECT_TRUE(QImage::fromData(pasted.standardOutput, "PNG").convertToFormat(QImage::Format_RGB32)
                    == QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32))
            << pasted.standardOutput.size() << " bytes pasted";
    }
    EXPECT_FALSE(run.app.standardError().contains("Failed to keep the clipboard"))
        << run.app.standardError().toStdString();
    if (handedOn)
        return;

    // Orrilo's keeper answers several targets in one request, the picture in pieces where large.
    const ProgramRun multiple =
        run.paste({QStringLiteral("--target"), QStringLiteral("image/png"), QStringLiteral("--multiple"), "2"});
    EXPECT_EQ(multiple.exitCode, 0) << multiple.standardError.toStdString();
    const QByteArray whole =
        QByteArray::number(file.size()) + ' ' + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex();
    EXPECT_TRUE(multiple.standardOutput.contains("pair 0 " + whole)
                && multiple.standardOutput.contains("pair 1 " + whole))
        << multiple.standardOutput.toStdString();
    // A target it was not handed is refused.
    EXPECT_EQ(run.paste({QStringLiteral("--target"), QStringLiteral("image/bmp")}).exitCode, 2);
    // Another program's copy is the clipboard from then on: Orrilo's keeper has gone.
    ASSERT_TRUE(run.copyText("copied after Orrilo"));
    EXPECT_TRUE(run.app.waitFor([&] { return run.keeperProcesses().isEmpty(); }));
    EXPECT_EQ(run.clipboard(QStringLiteral("UTF8_STRING")), "copied after Orrilo");
}

INSTANTIATE_TEST_SUITE_P(Keepers, KeptAfterQuit,
                         ::testing::Combine(::testing::ValuesIn(keepers), ::testing::ValuesIn(pictures)),
                         [](const ::testing::TestParamInfo<std::tuple<Keeper, Picture>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A program that copies as Orrilo quits, before any keeper has taken the clipboard, keeps its copy:
// Orrilo's keeper finds no picture there and leaves it. A GTK program's copy, which offers its
// text alone (xclip answers any target with its text).
TEST(OrrilosOwnKeeper, LeavesACopyMadeAsOrriloQuits)
{
    for (const QString& program : {QStringLiteral("xclip"), QStringLiteral("xdotool")})
        if (!hasProgram(program))
            GTEST_SKIP() << "needs " << program.toStdString();
    ClipboardRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QByteArray file = TestPictures::noisePng(QSize(316, 316));
    const QString shot = run.shootShown(QStringLiteral("Screenshot 2026-12-15 at 12.00.00.png"), file);
    ASSERT_FALSE(shot.isEmpty());
    ASSERT_TRUE(run.copyWithKeys(shot)) << run.clipboardFiles().toStdString();
    ASSERT_TRUE(run.quitFromTheMenu());
    EXPECT_EQ(run.app.waitForExit(), 0);
    // Waiting for a keeper to take the emptied clipboard.
    ASSERT_FALSE(run.keeperProcesses().isEmpty());

    const DesktopProgram copier(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral(ORRILO_TEST_GTK_COPY), QStringLiteral("copied as Orrilo quit")},
                                run.desktopEnvironment());
    ASSERT_TRUE(
        run.app.waitFor([&] { return run.clipboard(QStringLiteral("UTF8_STRING")) == "copied as Orrilo quit"; }));
    EXPECT_TRUE(run.app.waitFor([&] { return run.keeperProcesses().isEmpty(); }));
    EXPECT_EQ(run.clipboard(QStringLiteral("UTF8_STRING")), "copied as Orrilo quit");
    EXPECT_FALSE(run.offersPicture());
}
