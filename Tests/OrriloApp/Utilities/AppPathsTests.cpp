/*
 * Checks where the application support folder ends up and how the former Velmora folder is carried
 * into the Orrilo one. The former folder is moved whole when it is the only one, and merged file
 * by file when both exist. Each test uses its own TestEnvironment, whose data home the process
 * environment points at. Each test calls the same lookup the app uses, so a single call both finds
 * the folder and performs any move or merge. The data folder comes from HOME and XDG_DATA_HOME. A
 * test folder in the configuration overrides it, and a missing data folder falls back to the
 * private directory.
 */
#include "HostileFiles.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "TestEnvironment.h"
#include "Utilities/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The folder as the application finds it from this process's environment.
QString appSupportFolder()
{
    // The configuration and the data folder are both derived from this one copy of the
    // environment.
    const auto environment = OrriloReleaseTestConfiguration::processEnvironment();
    return AppPaths::appSupportDirectoryURL(OrriloReleaseTestConfiguration(environment),
                                            AppPaths::userDataFolder(environment));
}

} // namespace

TEST(AppPaths, MovesTheFormerFolderWhenItIsTheOnlyOne)
{
    TestEnvironment environment;
    const QString former = environment.dataHome() + QStringLiteral("/Velmora");
    writeFile(former + QStringLiteral("/pinned.json"), "[]");
    writeFile(former + QStringLiteral("/sub/.hidden"), "h");
    // Only the former folder exists, so the lookup renames it: the former path is gone, and a
    // hidden file in a subfolder comes along with it.
    EXPECT_EQ(appSupportFolder(), environment.dataHome() + QStringLiteral("/Orrilo"));
    EXPECT_FALSE(QFileInfo::exists(former));
    EXPECT_EQ(readFile(environment.dataHome() + QStringLiteral("/Orrilo/sub/.hidden")), "h");
}

TEST(AppPaths, MergesOnlyWhatIsMissingAndKeepsLinksAsLinks)
{
    TestEnvironment environment;
    const QString former = environment.dataHome() + QStringLiteral("/Velmora");
    const QString current = environment.dataHome() + QStringLiteral("/Orrilo");
    writeFile(former + QStringLiteral("/pinned.json"), "former");
    writeFile(former + QStringLiteral("/sub/inner.txt"), "inner");
    writeFile(environment.path(QStringLiteral("outside/secret.txt")), "secret");
    QFile::link(environment.path(QStringLiteral("outside")), former + QStringLiteral("/escape"));
    // The current folder already has its own pinned.json, which the merge must not overwrite.
    writeFile(current + QStringLiteral("/pinned.json"), "current");

    EXPECT_EQ(appSupportFolder(), current);
    EXPECT_EQ(readFile(current + QStringLiteral("/pinned.json")), "current");
    EXPECT_EQ(readFile(current + QStringLiteral("/sub/inner.txt")), "inner");
    // The link into `outside` arrives as a link with the same target, not as a copy of what it
    // points to.
    EXPECT_TRUE(QFileInfo(current + QStringLiteral("/escape")).isSymLink());
    EXPECT_EQ(QFileInfo(current + QStringLiteral("/escape")).symLinkTarget(),
              environment.path(QStringLiteral("outside")));
    // A merge leaves the former folder in place, which is why it runs again on the next call.
    EXPECT_EQ(readFile(former + QStringLiteral("/pinned.json")), "former");

    // A file deleted from the current folder comes back at the next launch.
    QFile::remove(current + QStringLiteral("/sub/inner.txt"));
    appSupportFolder();
    EXPECT_EQ(readFile(current + QStringLiteral("/sub/inner.txt")), "inner");
}

TEST(AppPaths, TheFallbackFolderBelongsToTheUserAlone)
{
    const QString folder = AppPaths::privateFallbackDirectory();
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_FALSE(info.isSymLink());
    // Neither group nor others may read or write the folder; execute bits are not checked.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST(AppPaths, AMergeSkipsWhatIsNoRegularFileWithoutBlocking)
{
    TestEnvironment environment;
    const QString former = environment.dataHome() + QStringLiteral("/Velmora");
    const QString current = environment.dataHome() + QStringLiteral("/Orrilo");
    writeFile(former + QStringLiteral("/kept.txt"), "kept");
    const QString fifo = HostileFiles::fifo(former + QStringLiteral("/pinned.json"));
    // Both folders exist, so this is a merge, and the former pinned.json is the fifo made by
    // HostileFiles.
    QDir().mkpath(current);

    QString result;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { result = appSupportFolder(); }, {fifo}));
    EXPECT_EQ(result, current);
    EXPECT_EQ(readFile(current + QStringLiteral("/kept.txt")), "kept");
    // The fifo is skipped rather than created as a file, while the regular file beside it is still
    // copied.
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("/pinned.json")));
}

TEST(AppPaths, TheDataFolderComesFromTheEnvironmentItIsGiven)
{
    const QString home = QStringLiteral("/home/given");
    // An absolute XDG_DATA_HOME wins. A relative or empty one falls back to HOME/.local/share, and
    // a trailing slash on HOME is dropped ("/home/given/" gives "/home/given/.local/share"). A
    // HOME of "/" or no HOME at all gives no data folder.
    const struct
    {
        QHash<QString, QString> environment;
        QString expected;
    } cases[] = {
        {{{QStringLiteral("HOME"), home}, {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data/given")}},
         QStringLiteral("/data/given")},
        // A relative value is ignored, as the base-directory rules say.
        {{{QStringLiteral("HOME"), home}, {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("data/relative")}},
         home + QStringLiteral("/.local/share")},
        {{{QStringLiteral("HOME"), home}, {QStringLiteral("XDG_DATA_HOME"), QString()}},
         home + QStringLiteral("/.local/share")},
        {{{QStringLiteral("HOME"), home + QLatin1Char('/')}}, home + QStringLiteral("/.local/share")},
        {{{QStringLiteral("HOME"), QStringLiteral("/")}}, QString()},
        {{}, QString()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected.toStdString());
        EXPECT_EQ(AppPaths::userDataFolder(testCase.environment), testCase.expected);
    }
}

TEST(AppPaths, TheFolderLiesInTheDataFolderItIsGivenNotTheProcesss)
{
    TestEnvironment environment;
    const QString given = environment.path(QStringLiteral("given-data"));
    writeFile(given + QStringLiteral("/Velmora/pinned.json"), "[]");
    // The configuration has an empty environment, so only `given` can point the lookup anywhere.
    const OrriloReleaseTestConfiguration configuration(OrriloReleaseTestConfiguration::Environment{});
    EXPECT_EQ(AppPaths::appSupportDirectoryURL(configuration, given), given + QStringLiteral("/Orrilo"));
    EXPECT_EQ(readFile(given + QStringLiteral("/Orrilo/pinned.json")), "[]");
    // The process's own data home is left untouched.
    EXPECT_FALSE(QFileInfo::exists(environment.dataHome() + QStringLiteral("/Orrilo")));

    // A test folder in the configuration wins over any data folder.
    const OrriloReleaseTestConfiguration testing(
        {{QStringLiteral("ORRILO_TEST_APP_SUPPORT_DIR"), environment.path(QStringLiteral("test-support"))}});
    EXPECT_EQ(AppPaths::appSupportDirectoryURL(testing, given), environment.path(QStringLiteral("test-support")));
    // Without a data folder: the private fallback.
    EXPECT_EQ(AppPaths::appSupportDirectoryURL(configuration, QString()), AppPaths::privateFallbackDirectory());
}
