/*
 * Checks how the desktop is named from XDG_CURRENT_DESKTOP and how ScreenshotSaveLocation finds
 * the folder the desktop's screenshot tool saves into. Each test gives the location an Environment
 * of desktop, translator and installed-program predicate, writes settings files and a dconf
 * database into a fresh TestEnvironment home, creates folders, then compares folder() with a path
 * below that home. Further tests check that settings are read again only after something observed
 * changed, when a moved answer reports its change time, which paths it observed, and that FIFOs,
 * oversized files and unusable folder values give the fallback, some inside a child process
 * bounded in time and memory.
 */
#include "BoundedRun.h"
#include "DconfFixture.h"
#include "OrriloPlatform/Desktop/DesktopEnvironment.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// German words for the tools' texts, as their installed translations give them.
QString german(const char*, const char* message)
{
    // The context argument is ignored; only "Screenshots" has a translation here, and every other
    // message comes back unchanged.
    const QByteArray text(message);
    if (text == "Screenshots")
        return QStringLiteral("Bildschirmfotos");
    return QString::fromUtf8(text);
}

// The installed set is moved into the predicate, which owns its copy and answers yes only for the
// names in it; the translator stays empty unless one is passed.
ScreenshotSaveLocation::Environment environmentFor(DesktopEnvironment desktop, QSet<QString> installed,
                                                   ToolTranslations::Translator translate = {})
{
    return {desktop, std::move(translate),
            [installed = std::move(installed)](const QString& program) { return installed.contains(program); }};
}

// A settings file in the test's home; "@HOME@" stands for the home folder.
void writeSetting(const TestEnvironment& environment, const QString& relative, QByteArray contents)
{
    // Settings name absolute paths and each TestEnvironment has its own home, so the placeholder
    // is filled in before writing.
    contents.replace("@HOME@", environment.home().toUtf8());
    writeFile(environment.home() + QLatin1Char('/') + relative, contents);
}

} // namespace

TEST(DesktopEnvironment, IsNamedByTheFirstDesktopItKnows)
{
    // Only the colon-separated entries decide: "ubuntu:GNOME" skips the unknown "ubuntu" and gives
    // GNOME, while "GNOME-Flashback:GNOME" stops at its first entry and gives other. Case is
    // ignored, as "xfce" shows, and an empty or unset variable gives other.
    const struct
    {
        const char* variable;
        DesktopEnvironment desktop;
    } cases[] = {
        {"GNOME", DesktopEnvironment::gnome},      {"ubuntu:GNOME", DesktopEnvironment::gnome},
        {"KDE", DesktopEnvironment::kde},          {"XFCE", DesktopEnvironment::xfce},
        {"xfce", DesktopEnvironment::xfce},        {"GNOME-Flashback:GNOME", DesktopEnvironment::other},
        {"X-Cinnamon", DesktopEnvironment::other}, {"MATE", DesktopEnvironment::mate},
        {"", DesktopEnvironment::other},           {nullptr, DesktopEnvironment::other},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.variable ? testCase.variable : "(unset)");
        // A default QProcessEnvironment is empty, so the unset row really lacks the variable
        // instead of inheriting the test process's own.
        QProcessEnvironment environment;
        if (testCase.variable)
            environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromUtf8(testCase.variable));
        EXPECT_EQ(detectDesktopEnvironment(environment), testCase.desktop);
    }
}

TEST(ScreenshotSaveLocation, IsWhereTheDesktopsScreenshotToolSaves)
{
    // With no settings the Desktop is named though it was never created; an existing Pictures
    // folder wins over it, Pictures/Screenshots over Pictures, and a Pictures folder renamed in
    // user-dirs.dirs (Bilder) is used even when Pictures also exists.
    const struct
    {
        const char* name;
        // The desktop sets the fallback: MATE's is the Desktop, or the folder user-dirs.dirs names
        // for it, even beside Pictures/Screenshots, and KDE with spectacle listed gives Pictures
        // beside a Screenshots folder.
        DesktopEnvironment desktop;
        // Spectacle's and xfce4-screenshooter's settings are read for their desktops without being
        // listed, but Flameshot and gnome-screenshot count only when listed, so Flameshot's
        // left-behind settings give Pictures.
        QSet<QString> installed;
        // Settings files: path below the home folder, then contents.
        QList<QPair<QString, QByteArray>> files;
        // Under GNOME, GNOME Shell's Pictures/Screenshots wins over gnome-screenshot's
        // auto-save-directory, whether or not that folder exists; mate's last-save-directory wins
        // over gnome-screenshot's but gives way to the Desktop once its folder is gone, and an
        // empty auto-save-directory means the default.
        QByteArray dconfKeys;
        // Spectacle's configured rows create no folder yet expect it, while the
        // xfce4-screenshooter and mate rows whose folder is missing fall back.
        QStringList folders;
        // Selects the german translator, which turns GNOME Shell's folder into
        // Pictures/Bildschirmfotos.
        bool inGerman;
        // Spectacle's setting may be a file URL with a trailing slash or an [$e] entry with $HOME
        // expanded and \s for a space; xfce4-screenshooter's may be file: with or without slashes
        // and, when it names a file, gives that file's folder; Flameshot's ini uses the \x escape
        // for the character in the expected name.
        QString expected;
    } cases[] = {
        {"a bare home: the Desktop", DesktopEnvironment::other, {}, {}, {}, {}, false, QStringLiteral("Desktop")},
        {"the Pictures folder",
         DesktopEnvironment::other,
         {},
         {},
         {},
         {QStringLiteral("Pictures")},
         false,
         QStringLiteral("Pictures")},
        {"Pictures/Screenshots first",
         DesktopEnvironment::other,
         {},
         {},
         {},
         {QStringLiteral("Pictures/Screenshots")},
         false,
         QStringLiteral("Pictures/Screenshots")},
        {"the Pictures folder the user's folder settings name",
         DesktopEnvironment::other,
         {},
         {{QStringLiteral(".config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Bilder")},
         false,
         QStringLiteral("Bilder")},
        {"GNOME Shell, before its first screenshot",
         DesktopEnvironment::gnome,
         {},
         {},
         {},
         {QStringLiteral("Pictures")},
         false,
         QStringLiteral("Pictures/Screenshots")},
        {"GNOME Shell in German",
         DesktopEnvironment::gnome,
         {},
         {},
         {},
         {QStringLiteral("Pictures")},
         true,
         QStringLiteral("Pictures/Bildschirmfotos")},
        {"GNOME Shell over gnome-screenshot's setting",
         DesktopEnvironment::gnome,
         {QStringLiteral("gnome-screenshot")},
         {},
         "[org/gnome/gnome-screenshot]\nauto-save-directory='file://@HOME@/Shots'\n",
         {QStringLiteral("Pictures"), QStringLiteral("Shots")},
         false,
         QStringLiteral("Pictures/Screenshots")},
        {"Spectacle 22",
         DesktopEnvironment::kde,
         {},
         {{QStringLiteral(".config/spectaclerc"),
           "[GuiConfig]\nx=1\n\n[Save]\ndefaultSaveLocation=file://@HOME@/Shots/\n"}},
         {},
         {},
         false,
         QStringLiteral("Shots")},
        {"Spectacle 24, a path KDE expands",
         DesktopEnvironment::kde,
         {},
         {{QStringLiteral(".config/spectaclerc"), "[ImageSave]\nimageSaveLocation[$e]=$HOME/My\\sShots\n"}},
         {},
         {},
         false,
         QStringLiteral("My Shots")},
        {"Spectacle without a setting",
         DesktopEnvironment::kde,
         {},
         {{QStringLiteral(".config/spectaclerc"), "[General]\nlaunchAction=TakeFullscreenScreenshot\n"}},
         {},
         {QStringLiteral("Pictures")},
         false,
         QStringLiteral("Pictures")},
        {"Spectacle's default beside a Screenshots folder",
         DesktopEnvironment::kde,
         {QStringLiteral("spectacle")},
         {},
         {},
         {QStringLiteral("Pictures/Screenshots")},
         false,
         QStringLiteral("Pictures")},
        {"mate-screenshot's default: the Desktop",
         DesktopEnvironment::mate,
         {},
         {},
         {},
         {QStringLiteral("Pictures/Screenshots"), QStringLiteral("Desktop")},
         false,
         QStringLiteral("Desktop")},
        {"mate-screenshot's default: the Desktop the user's folder settings name",
         DesktopEnvironment::mate,
         {},
         {{QStringLiteral(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Schreibtisch")},
         false,
         QStringLiteral("Schreibtisch")},
        {"mate-screenshot's last folder",
         DesktopEnvironment::mate,
         {QStringLiteral("gnome-screenshot")},
         {},
         "[org/mate/screenshot]\nlast-save-directory='file://@HOME@/Shots'\n"
         "[org/gnome/gnome-screenshot]\nauto-save-directory='file://@HOME@/Other'\n",
         {QStringLiteral("Pictures"), QStringLiteral("Shots"), QStringLiteral("Other")},
         false,
         QStringLiteral("Shots")},
        {"mate-screenshot's last folder gone",
         DesktopEnvironment::mate,
         {},
         {},
         "[org/mate/screenshot]\nlast-save-directory='file://@HOME@/Gone'\n",
         {QStringLiteral("Pictures/Screenshots"), QStringLiteral("Desktop")},
         false,
         QStringLiteral("Desktop")},
        {"xfce4-screenshooter",
         DesktopEnvironment::xfce,
         {},
         {{QStringLiteral(".config/xfce4/xfce4-screenshooter"), "app=none\nscreenshot_dir=file:@HOME@/Shots\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Shots")},
         false,
         QStringLiteral("Shots")},
        {"xfce4-screenshooter's last file",
         DesktopEnvironment::xfce,
         {},
         {{QStringLiteral(".config/xfce4/xfce4-screenshooter"), "screenshot_dir=file://@HOME@/Shots/last.png\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Shots")},
         false,
         QStringLiteral("Shots")},
        {"xfce4-screenshooter's folder gone",
         DesktopEnvironment::xfce,
         {},
         {{QStringLiteral(".config/xfce4/xfce4-screenshooter"), "screenshot_dir=file://@HOME@/Gone\n"}},
         {},
         {QStringLiteral("Pictures")},
         false,
         QStringLiteral("Pictures")},
        {"Flameshot",
         DesktopEnvironment::other,
         {QStringLiteral("flameshot")},
         {{QStringLiteral(".config/flameshot/flameshot.ini"), "[General]\nsavePath=\"@HOME@/Fl\\x00e4che\"\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Fl\u00e4che")},
         false,
         QStringLiteral("Fl\u00e4che")},
        {"Flameshot on KDE without a Spectacle setting",
         DesktopEnvironment::kde,
         {QStringLiteral("flameshot")},
         {{QStringLiteral(".config/flameshot/flameshot.ini"), "[General]\nsavePath=@HOME@/Shots\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Shots")},
         false,
         QStringLiteral("Shots")},
        {"Flameshot's settings left behind",
         DesktopEnvironment::other,
         {},
         {{QStringLiteral(".config/flameshot/flameshot.ini"), "[General]\nsavePath=@HOME@/Shots\n"}},
         {},
         {QStringLiteral("Pictures"), QStringLiteral("Shots")},
         false,
         QStringLiteral("Pictures")},
        {"gnome-screenshot",
         DesktopEnvironment::other,
         {QStringLiteral("gnome-screenshot")},
         {},
         "[org/gnome/gnome-screenshot]\nauto-save-directory='file://@HOME@/Shots'\ninclude-pointer=true\n",
         {QStringLiteral("Pictures"), QStringLiteral("Shots")},
         false,
         QStringLiteral("Shots")},
        {"gnome-screenshot's default",
         DesktopEnvironment::other,
         {QStringLiteral("gnome-screenshot")},
         {},
         "[org/gnome/gnome-screenshot]\nauto-save-directory=''\n",
         {QStringLiteral("Pictures")},
         false,
         QStringLiteral("Pictures")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestEnvironment environment;
        for (const auto& [path, contents] : testCase.files)
            writeSetting(environment, path, contents);
        // Only rows with keys get a database, so the others run without a dconf file; a failed
        // write ends the whole test, as ASSERT returns from the test body.
        if (!testCase.dconfKeys.isEmpty()) {
            QByteArray keys = testCase.dconfKeys;
            keys.replace("@HOME@", environment.home().toUtf8());
            ASSERT_TRUE(writeDconfDatabase(environment.configHome() + QStringLiteral("/dconf/user"), keys));
        }
        for (const QString& folder : testCase.folders)
            QDir().mkpath(environment.home() + QLatin1Char('/') + folder);
        // nullptr gives an empty translator.
        ScreenshotSaveLocation location(
            environmentFor(testCase.desktop, testCase.installed, testCase.inGerman ? german : nullptr));
        EXPECT_EQ(location.folder(), environment.home() + QLatin1Char('/') + testCase.expected);
    }
}

TEST(ScreenshotSaveLocation, ReadsTheSettingsAgainOnlyWhenOneOfThemChanged)
{
    TestEnvironment environment;
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures"));
    const QString flameshotIni = QStringLiteral(".config/flameshot/flameshot.ini");
    writeSetting(environment, flameshotIni, "[General]\nsavePath=@HOME@/Shots\n");
    ScreenshotSaveLocation location(environmentFor(DesktopEnvironment::other, {QStringLiteral("flameshot")}));

    // The tool's folder does not exist yet: the Pictures folder, until it appears.
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures"));
    // A second call with nothing changed reuses the answer, so the count stays at 1.
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures"));
    EXPECT_EQ(location.resolutionCount(), 1);
    // Creating the configured folder is a change the location notices: the next call resolves
    // again and now finds Shots.
    QDir().mkpath(environment.home() + QStringLiteral("/Shots"));
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Shots"));
    EXPECT_EQ(location.resolutionCount(), 2);

    // New files in the folders change nothing that is read.
    writeFile(environment.home() + QStringLiteral("/Shots/one.png"), "png");
    writeFile(environment.home() + QStringLiteral("/Pictures/two.png"), "png");
    // Files added inside observed folders do not count as a change, so the count stays at 2.
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Shots"));
    EXPECT_EQ(location.resolutionCount(), 2);

    // The user changes the tool's setting.
    QDir().mkpath(environment.home() + QStringLiteral("/Elsewhere"));
    writeSetting(environment, flameshotIni, "[General]\nsavePath=@HOME@/Elsewhere\nsavePathFixed=true\n");
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Elsewhere"));
    // Rewriting the settings file causes exactly one more resolution.
    EXPECT_EQ(location.resolutionCount(), 3);

    // The setting removed, and a Screenshots folder made: the fallback follows both.
    QFile::remove(environment.home() + QLatin1Char('/') + flameshotIni);
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures"));
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures/Screenshots"));
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures/Screenshots"));
    // Removing the file and creating Pictures/Screenshots each cause one resolution, bringing the
    // count from 3 to 5.
    EXPECT_EQ(location.resolutionCount(), 5);
}

// What a tool saved just before its settings moved the folder came with the move: the answer says
// when its settings changed, and keeps saying it until the answer moves again.
TEST(ScreenshotSaveLocation, SaysWhenChangedSettingsMovedItsAnswer)
{
    TestEnvironment environment;
    for (const char* folder : {"Pictures", "Shots", "Elsewhere"})
        QDir().mkpath(environment.home() + QLatin1Char('/') + QLatin1String(folder));
    const QString rc = QStringLiteral(".config/xfce4/xfce4-screenshooter");
    const QString rcPath = environment.home() + QLatin1Char('/') + rc;
    // Sets both the access and the modification time to whole seconds, so the expected time can be
    // compared at second precision; true when utimensat succeeds.
    const auto setModified = [&](const QDateTime& when) {
        const timespec time{time_t(when.toSecsSinceEpoch()), 0};
        const timespec times[2] = {time, time};
        return ::utimensat(AT_FDCWD, QFile::encodeName(rcPath).constData(), times, 0) == 0;
    };
    writeSetting(environment, rc, "screenshot_dir=file:@HOME@/Shots\n");
    ScreenshotSaveLocation location(environmentFor(DesktopEnvironment::xfce, {}));
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Shots"));
    // The first answer has no earlier one to move from, so there is no change time.
    EXPECT_EQ(location.folderChangedAt(), std::nullopt);

    // The tool's dialog saves another folder: the settings file's modification time.
    writeSetting(environment, rc, "screenshot_dir=file:@HOME@/Elsewhere\n");
    // Thirty seconds back, so an answer stamped with the moment of the call would not match the
    // file's time.
    const QDateTime saved = QDateTime::currentDateTimeUtc().addSecs(-30);
    ASSERT_TRUE(setModified(saved));
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Elsewhere"));
    // The change time is the settings file's modification time in UTC, rebuilt from the whole
    // seconds set above.
    EXPECT_EQ(location.folderChangedAt(), QDateTime::fromSecsSinceEpoch(saved.toSecsSinceEpoch(), Qt::UTC));

    // Written again naming the same folder: the answer did not move.
    writeSetting(environment, rc, "screenshot_dir=file:@HOME@/Elsewhere\nlast_extension=png\n");
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Elsewhere"));
    // A rewrite naming the same folder keeps the earlier change time.
    EXPECT_EQ(location.folderChangedAt(), QDateTime::fromSecsSinceEpoch(saved.toSecsSinceEpoch(), Qt::UTC));

    // Removed: it went after the last call that still saw it.
    const QDateTime lastSeen = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Elsewhere"));
    ASSERT_TRUE(QFile::remove(rcPath));
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures"));
    ASSERT_TRUE(location.folderChangedAt());
    EXPECT_GE(*location.folderChangedAt(), lastSeen);
    EXPECT_LE(*location.folderChangedAt(), QDateTime::currentDateTimeUtc());
}

TEST(ScreenshotSaveLocation, SettingsThatAreNoFilesOrTooLargeAreNotRead)
{
    TestEnvironment environment;
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures"));
    QDir().mkpath(environment.home() + QStringLiteral("/Shots"));
    const QString ini = environment.configHome() + QStringLiteral("/flameshot/flameshot.ini");
    QDir().mkpath(QFileInfo(ini).absolutePath());
    // A FIFO in the settings file's place would block a plain read forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    ScreenshotSaveLocation location(environmentFor(DesktopEnvironment::other, {QStringLiteral("flameshot")}));
    // Nothing is read through the FIFO, so the answer is Pictures although Shots exists.
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures"));

    QFile::remove(ini);
    // A valid savePath naming the existing Shots folder, then 2 MiB of filler: were the file read
    // despite its size, the answer would be Shots.
    QByteArray huge("[General]\nsavePath=" + environment.home().toUtf8() + "/Shots\n");
    huge.append(QByteArray(2 * 1024 * 1024, '#'));
    // Replacing the FIFO with a file is itself a change, so the same location resolves again.
    writeFile(ini, huge);
    EXPECT_EQ(location.folder(), environment.home() + QStringLiteral("/Pictures"));
}

namespace {

// Folder values no screenshot can go into.
enum class Hostile { file, linkLoop, root, hugePath };

// Makes what each kind needs inside the home and returns the folder value to write into a setting.
QString hostileFolder(const TestEnvironment& environment, Hostile kind)
{
    const QString home = environment.home();
    switch (kind) {
    case Hostile::file:
        // A regular file named shot.png; what writeFile returns is the value written.
        return writeFile(home + QStringLiteral("/shot.png"), "png");
    case Hostile::linkLoop:
        // QFile::link makes loop-a point to loop-b and then loop-b back to loop-a, so following
        // either never reaches a folder.
        QFile::link(home + QStringLiteral("/loop-b"), home + QStringLiteral("/loop-a"));
        QFile::link(home + QStringLiteral("/loop-a"), home + QStringLiteral("/loop-b"));
        return home + QStringLiteral("/loop-a");
    case Hostile::root:
        return QStringLiteral("/");
    case Hostile::hugePath: {
        QString path = home;
        // Appends /Shots until the path has at least 102400 characters; no part of it below the
        // home exists.
        while (path.size() < 100 * 1024)
            path += QStringLiteral("/Shots");
        return path;
    }
    }
    // Reached only for a value outside the enumerators.
    return {};
}

const char* nameOf(Hostile kind)
{
    switch (kind) {
    case Hostile::file:
        return "a file";
    case Hostile::linkLoop:
        return "a link loop";
    case Hostile::root:
        return "the root folder";
    case Hostile::hugePath:
        return "a 100 KB path";
    }
    return "";
}

// Where a setting names the screenshot folder: the desktop and programs it counts on, and how
// the folder is written into the setting's file.
struct FolderSetting
{
    const char* name;
    DesktopEnvironment desktop;
    QSet<QString> installed;
    // Stores the folder value raw in the tool's own format; only the dconf writer can report
    // failure, the others return true.
    std::function<bool(const TestEnvironment&, const QString& folder)> write;
    // The fallback folder below the home folder.
    QString fallback;
};

QList<FolderSetting> folderSettings()
{
    // The Pictures folder rows set XDG_PICTURES_DIR itself to the unusable value, so their
    // fallback is the Desktop, under GNOME too, although home/Pictures exists.
    return {
        {"Spectacle's save location",
         DesktopEnvironment::kde,
         {},
         [](const TestEnvironment& environment, const QString& folder) {
             writeSetting(environment, QStringLiteral(".config/spectaclerc"),
                          "[ImageSave]\nimageSaveLocation=" + folder.toUtf8() + "\n");
             return true;
         },
         QStringLiteral("Pictures")},
        {"xfce4-screenshooter's folder",
         DesktopEnvironment::xfce,
         {},
         [](const TestEnvironment& environment, const QString& folder) {
             writeSetting(environment, QStringLiteral(".config/xfce4/xfce4-screenshooter"),
                          "screenshot_dir=" + folder.toUtf8() + "\n");
             return true;
         },
         QStringLiteral("Pictures")},
        {"Flameshot's save path",
         DesktopEnvironment::other,
         {QStringLiteral("flameshot")},
         [](const TestEnvironment& environment, const QString& folder) {
             writeSetting(environment, QStringLiteral(".config/flameshot/flameshot.ini"),
                          "[General]\nsavePath=" + folder.toUtf8() + "\n");
             return true;
         },
         QStringLiteral("Pictures")},
        {"gnome-screenshot's folder",
         DesktopEnvironment::other,
         {QStringLiteral("gnome-screenshot")},
         [](const TestEnvironment& environment, const QString& folder) {
             return writeDconfDatabase(environment.configHome() + QStringLiteral("/dconf/user"),
                                       "[org/gnome/gnome-screenshot]\nauto-save-directory='" + folder.toUtf8() + "'\n");
         },
         QStringLiteral("Pictures")},
        {"the Pictures folder",
         DesktopEnvironment::other,
         {},
         [](const TestEnvironment& environment, const QString& folder) {
             writeSetting(environment, QStringLiteral(".config/user-dirs.dirs"),
                          "XDG_PICTURES_DIR=\"" + folder.toUtf8() + "\"\n");
             return true;
         },
         QStringLiteral("Desktop")},
        {"the Pictures folder under GNOME",
         DesktopEnvironment::gnome,
         {},
         [](const TestEnvironment& environment, const QString& folder) {
             writeSetting(environment, QStringLiteral(".config/user-dirs.dirs"),
                          "XDG_PICTURES_DIR=\"" + folder.toUtf8() + "\"\n");
             return true;
         },
         QStringLiteral("Desktop")},
    };
}

// The folder, resolved in a child process that may take 30 s and 512 MB at most.
BoundedRun resolveBounded(const ScreenshotSaveLocation::Environment& locationEnvironment)
{
    // The child hands the folder back as UTF-8 bytes, which the tests compare as std::string.
    return runBounded([&locationEnvironment] { return ScreenshotSaveLocation(locationEnvironment).folder().toUtf8(); },
                      30);
}

} // namespace

TEST(ScreenshotSaveLocation, AFolderNoScreenshotCanGoIntoFallsBackAsAMissingOneDoes)
{
    // Six settings times four kinds give 24 runs, each in a fresh home with Pictures created.
    for (const FolderSetting& setting : folderSettings()) {
        for (const Hostile kind : {Hostile::file, Hostile::linkLoop, Hostile::root, Hostile::hugePath}) {
            SCOPED_TRACE(std::string(setting.name) + " naming " + nameOf(kind));
            TestEnvironment environment;
            QDir().mkpath(environment.home() + QStringLiteral("/Pictures"));
            ASSERT_TRUE(setting.write(environment, hostileFolder(environment, kind)));
            // xfce4-screenshooter keeps the last file it saved to there: that file's folder counts.
            const QString expected = setting.desktop == DesktopEnvironment::xfce && kind == Hostile::file
                                         ? environment.home()
                                         : environment.home() + QLatin1Char('/') + setting.fallback;
            // A hang or runaway memory use while resolving shows up as a failed run with its
            // failure text instead of stalling the suite.
            const BoundedRun run = resolveBounded(environmentFor(setting.desktop, setting.installed));
            EXPECT_TRUE(run) << run.failure.toStdString();
            // The output is read only when the run succeeded, since it is dereferenced.
            if (run)
                EXPECT_EQ(run.output->toStdString(), expected.toStdString());
        }
    }
}

TEST(ScreenshotSaveLocation, SettingsFilesThatCouldStallTheLaunchGiveAFallbackFolder)
{
    const struct
    {
        const char* name;
        DesktopEnvironment desktop;
        QSet<QString> installed;
        // Below the configuration folder.
        QString settingsFile;
    } fifos[] = {
        {"the user's folder settings", DesktopEnvironment::other, {}, QStringLiteral("user-dirs.dirs")},
        {"the user's folder settings under GNOME", DesktopEnvironment::gnome, {}, QStringLiteral("user-dirs.dirs")},
        {"spectaclerc", DesktopEnvironment::kde, {}, QStringLiteral("spectaclerc")},
        {"xfce4-screenshooter", DesktopEnvironment::xfce, {}, QStringLiteral("xfce4/xfce4-screenshooter")},
        {"the dconf database",
         DesktopEnvironment::other,
         {QStringLiteral("gnome-screenshot")},
         QStringLiteral("dconf/user")},
    };
    for (const auto& testCase : fifos) {
        SCOPED_TRACE(std::string("a FIFO as ") + testCase.name);
        TestEnvironment environment;
        QDir().mkpath(environment.home() + QStringLiteral("/Pictures"));
        // Each settings file becomes a FIFO; the dconf row lists gnome-screenshot, the tool whose
        // setting lives there.
        const QString path = environment.configHome() + QLatin1Char('/') + testCase.settingsFile;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Nothing can be read, so the fallback is expected: Pictures/Screenshots under GNOME,
        // GNOME Shell's default, and Pictures otherwise.
        const QString expected =
            environment.home()
            + (testCase.desktop == DesktopEnvironment::gnome ? QStringLiteral("/Pictures/Screenshots")
                                                             : QStringLiteral("/Pictures"));
        const BoundedRun run = resolveBounded(environmentFor(testCase.desktop, testCase.installed));
        EXPECT_TRUE(run) << run.failure.toStdString();
        if (run)
            EXPECT_EQ(run.output->toStdString(), expected.toStdString());
    }

    // A database as large as may be read, its keys chained 64 parents deep through the same
    // 60000 bytes, naming the root folder.
    SCOPED_TRACE("a deeply chained dconf database");
    TestEnvironment environment;
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures"));
    writeFile(environment.configHome() + QStringLiteral("/dconf/user"),
              chainedDconfDatabase(DconfDatabase::maximumSize - 1024, 64, 60000, "/"));
    const BoundedRun run =
        resolveBounded(environmentFor(DesktopEnvironment::other, {QStringLiteral("gnome-screenshot")}));
    // ASSERT here, since the output is dereferenced on the next line.
    ASSERT_TRUE(run) << run.failure.toStdString();
    EXPECT_EQ(run.output->toStdString(), (environment.home() + QStringLiteral("/Pictures")).toStdString());
}

TEST(ScreenshotSaveLocation, NamesTheFoldersKeptForScreenshotsAlone)
{
    // With the german translator both the untranslated and the translated name count, the
    // untranslated one first; without a translator only Screenshots does.
    EXPECT_EQ(
        ScreenshotSaveLocation::dedicatedFolders(QStringLiteral("/home/u/Bilder"), german),
        (QStringList{QStringLiteral("/home/u/Bilder/Screenshots"), QStringLiteral("/home/u/Bilder/Bildschirmfotos")}));
    EXPECT_EQ(ScreenshotSaveLocation::dedicatedFolders(QStringLiteral("/home/u/Pictures"), nullptr),
              QStringList{QStringLiteral("/home/u/Pictures/Screenshots")});
}

// What the answer looked at, so that a change there can be followed at once: every settings file it
// read (the user's folder settings, each installed tool's, the settings database) and every folder
// it weighed, with the folder that holds each, where a missing one would come into being.
TEST(ScreenshotSaveLocation, NamesEverySettingsFileAndFolderItsAnswerLookedAt)
{
    TestEnvironment environment;
    const QString home = environment.home();
    const QString config = environment.configHome();
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    // All four tools are listed as installed, so each one's settings file must be among the
    // observed paths, though none of them exists.
    ScreenshotSaveLocation location(environmentFor(
        DesktopEnvironment::other, {QStringLiteral("flameshot"), QStringLiteral("spectacle"),
                                    QStringLiteral("xfce4-screenshooter"), QStringLiteral("gnome-screenshot")}));
    // Pictures exists and Pictures/Screenshots does not, yet both are expected below, with the
    // home that holds Pictures.
    EXPECT_EQ(location.folder(), home + QStringLiteral("/Pictures"));
    const QStringList observed = location.observedPaths();
    // Only presence is checked, so further paths may appear.
    for (const QString& path :
         {config + QStringLiteral("/user-dirs.dirs"), config + QStringLiteral("/flameshot/flameshot.ini"),
          config + QStringLiteral("/spectaclerc"), config + QStringLiteral("/xfce4/xfce4-screenshooter"),
          config + QStringLiteral("/dconf/user"), home + QStringLiteral("/Pictures/Screenshots"),
          home + QStringLiteral("/Pictures"), home}) {
        EXPECT_TRUE(observed.contains(path)) << path.toStdString();
    }
    // Each path is listed once: turning the list into a set must not shrink it.
    EXPECT_EQ(observed.size(), QSet<QString>(observed.cbegin(), observed.cend()).size());
}
