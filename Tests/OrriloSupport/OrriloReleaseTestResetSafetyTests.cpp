/*
 * Checks the guards that decide whether a release-test reset may touch a folder, a defaults suite
 * or a keychain service. refusalForFolder takes a path and a set of protected folders, built by
 * currentProtectedFolders from the process environment or by protectedFolders from a given
 * environment, temporary folder and named folders. It returns std::nullopt when the path may be
 * reset, or a reason. The reasons cover empty and relative paths, the root, the home and what
 * holds it, user, data and configuration folders and their contents, and paths outside the
 * temporary folder. Symbolic links and ".." are resolved before comparing, and placeToReset gives
 * what a reset would replace.
 */
#include "OrriloSupport/OrriloReleaseTestResetSafety.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

// Every case needs its exact refusal text, so a change in wording fails this test.
TEST(OrriloReleaseTestResetSafety, RefusesTheUsersFoldersWhateverTheSpelling)
{
    TestEnvironment environment;
    const QString home = environment.home();
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    // The two links let the cases show that a path is judged by where it leads, not by how it is
    // spelled.
    QFile::link(home + QStringLiteral("/Pictures"), environment.path(QStringLiteral("pictures-link")));
    QFile::link(home, environment.path(QStringLiteral("home-link")));
    const auto folders = OrriloReleaseTestResetSafety::currentProtectedFolders();

    // Some spellings clean to a protected folder: "/tmp/../" becomes "/" and "Desktop/.." becomes
    // the home. The reason's verb tells the relation: "is" for the folder itself, "holds" for an
    // ancestor such as ".local" above the data folder, and "lies inside" for a descendant such as
    // Pictures/Screenshots. Folders of the test's own give std::nullopt.
    const struct
    {
        QString path;
        std::optional<QString> refusal;
    } cases[] = {
        {QString(), QStringLiteral("the path is empty")},
        {QStringLiteral("diagnostics"), QStringLiteral("the path is relative")},
        {QStringLiteral("/"), QStringLiteral("it is the root folder")},
        {QStringLiteral("/tmp/../"), QStringLiteral("it is the root folder")},
        {home, QStringLiteral("it is the home folder")},
        {home + QStringLiteral("/"), QStringLiteral("it is the home folder")},
        {home + QStringLiteral("/Desktop/.."), QStringLiteral("it is the home folder")},
        {environment.path(QStringLiteral("home-link")), QStringLiteral("it is the home folder")},
        {environment.root(), QStringLiteral("it holds the home folder")},
        {home + QStringLiteral("/Desktop"), QStringLiteral("it is the user's Desktop folder")},
        {home + QStringLiteral("/Documents"), QStringLiteral("it is the user's Documents folder")},
        {home + QStringLiteral("/Pictures/Screenshots"), QStringLiteral("it lies inside the user's Pictures folder")},
        {environment.path(QStringLiteral("pictures-link")), QStringLiteral("it is the user's Pictures folder")},
        {home + QStringLiteral("/.local/share"), QStringLiteral("it is the data folder")},
        {home + QStringLiteral("/.local"), QStringLiteral("it holds the data folder")},
        {home + QStringLiteral("/.config"), QStringLiteral("it is the configuration folder")},
        {home + QStringLiteral("/.local/share/Orrilo"), QStringLiteral("it is Orrilo's application-support folder")},
        {home + QStringLiteral("/.local/share/Orrilo/Library"),
         QStringLiteral("it lies inside Orrilo's application-support folder")},
        {home + QStringLiteral("/.config/Orrilo/Preferences"), QStringLiteral("it is Orrilo's preferences")},
        // Folders of the test's own.
        {environment.path(QStringLiteral("diagnostics")), std::nullopt},
        {home + QStringLiteral("/orrilo-test/support"), std::nullopt},
        {home + QStringLiteral("/.local/share/orrilo-test"), std::nullopt},
    };
    for (const auto& testCase : cases) {
        // All cases share one assertion, so the trace labels a failure with its path.
        SCOPED_TRACE(testCase.path.toStdString());
        // The whole optional is compared, so both the verdict and the wording of the reason are
        // checked.
        EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForFolder(testCase.path, folders), testCase.refusal);
    }
}

// Shows that protectedFolders uses the environment it is handed, not the process's own.
TEST(OrriloReleaseTestResetSafety, ProtectsTheFoldersOfTheEnvironmentItIsGiven)
{
    TestEnvironment environment;
    const QString temporary = environment.path(QStringLiteral("tmp"));
    const QString home = temporary + QStringLiteral("/given-home");
    const QString config = temporary + QStringLiteral("/given-config");
    // Only the temporary folder is created; the given home and configuration folders do not exist
    // on disk.
    QDir().mkpath(temporary);
    // Besides the map and the temporary folder, the call gets an empty third argument and one
    // named extra folder, which lies below the temporary folder.
    const auto folders = OrriloReleaseTestResetSafety::protectedFolders(
        {{QStringLiteral("HOME"), home},
         {QStringLiteral("XDG_CONFIG_HOME"), config},
         {QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative/data")}},
        temporary, QString(),
        {{QStringLiteral("the user's Pictures folder"), temporary + QStringLiteral("/pictures")}});
    // Siblings of protected folders stay allowed: "/run" sits beside given-home and given-config
    // and is accepted. The process's home is refused only because it lies outside the temporary
    // folder, whose path fills %1.
    const struct
    {
        QString path;
        std::optional<QString> refusal;
    } cases[] = {
        {home, QStringLiteral("it is the home folder")},
        {config, QStringLiteral("it is the configuration folder")},
        // A relative data root is ignored: the one in the home counts.
        {home + QStringLiteral("/.local/share"), QStringLiteral("it is the data folder")},
        {home + QStringLiteral("/.local/share/Orrilo"), QStringLiteral("it is Orrilo's application-support folder")},
        {temporary + QStringLiteral("/pictures/a"), QStringLiteral("it lies inside the user's Pictures folder")},
        {temporary + QStringLiteral("/run"), std::nullopt},
        // The process's own home is not among the given folders.
        {environment.home() + QStringLiteral("/x"),
         QStringLiteral("it does not lie below the temporary folder %1").arg(temporary)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForFolder(testCase.path, folders), testCase.refusal);
    }
}

// Only the verdict is checked here, not the reason's wording.
TEST(OrriloReleaseTestResetSafety, RefusesTheReleaseTheGlobalAndTheScreenCaptureDomains)
{
    // A "../" prefix does not get the release domain through. A longer name that merely starts
    // with it, "app.orrilo.Orrilo.tests", is accepted, so the release name is not matched as a
    // prefix.
    const struct
    {
        QString suite;
        bool refused;
    } cases[] = {
        {QStringLiteral("app.orrilo.Orrilo"), true},
        {QStringLiteral("NSGlobalDomain"), true},
        {QStringLiteral("com.apple.screencapture"), true},
        {QStringLiteral("../app.orrilo.Orrilo"), true},
        {QStringLiteral("orrilo.e2e"), false},
        {QStringLiteral("app.orrilo.Orrilo.tests"), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.suite.toStdString());
        EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForDefaultsSuite(testCase.suite).has_value(), testCase.refused);
    }
}

TEST(OrriloReleaseTestResetSafety, AcceptsOnlyFoldersOfTheirOwnBelowTheTemporaryFolder)
{
    // The home lies outside the temporary folder, as a user's does.
    TestEnvironment environment;
    QDir().mkpath(environment.path(QStringLiteral("tmp")));
    // Canonical, so the temporary path matches paths whose links have already been resolved.
    const QString temporary = QFileInfo(environment.path(QStringLiteral("tmp"))).canonicalFilePath();
    // Points the process's temporary folder here, so currentProtectedFolders sees it.
    environment.set("TMPDIR", temporary);
    const QString home = environment.home();
    writeFile(home + QStringLiteral("/.ssh/authorized_keys"), "key");
    writeFile(home + QStringLiteral("/.bashrc"), "x");
    QDir().mkpath(temporary + QStringLiteral("/run/shots"));
    QDir().mkpath(temporary + QStringLiteral("/.X11-unix"));
    // ssh-link leads out of the temporary folder into the home, and run-link stays inside it.
    QFile::link(home + QStringLiteral("/.ssh"), temporary + QStringLiteral("/ssh-link"));
    QFile::link(temporary + QStringLiteral("/run"), temporary + QStringLiteral("/run-link"));
    // loop-a and loop-b point at each other, so no path through them can be resolved.
    QFile::link(temporary + QStringLiteral("/loop-b"), temporary + QStringLiteral("/loop-a"));
    QFile::link(temporary + QStringLiteral("/loop-a"), temporary + QStringLiteral("/loop-b"));
    const auto folders = OrriloReleaseTestResetSafety::currentProtectedFolders();
    // The expected reason ends with the canonical temporary path.
    const std::optional<QString> outside = QStringLiteral("it does not lie below the temporary folder ") + temporary;

    // Files and folders in the home are refused only for lying outside the temporary folder. The
    // temporary folder itself and its dot-named entries, with their contents, are refused.
    // ssh-link is refused in every spelling because it resolves outside. Paths that do not exist
    // yet, such as "new/shots", are accepted, and "new/../run" cleans to "run".
    const struct
    {
        QString path;
        std::optional<QString> refusal;
    } cases[] = {
        {home + QStringLiteral("/.ssh"), outside},
        {home + QStringLiteral("/.ssh/authorized_keys"), outside},
        {home + QStringLiteral("/.bashrc"), outside},
        {home + QStringLiteral("/Projects"), outside},
        {home + QStringLiteral("/.local/share/keyrings"), outside},
        {QStringLiteral("/etc/orrilo-tests"), outside},
        {temporary, QStringLiteral("it is the temporary folder")},
        {temporary + QStringLiteral("/"), QStringLiteral("it is the temporary folder")},
        {temporary + QStringLiteral("/run-link/.."), QStringLiteral("it is the temporary folder")},
        {temporary + QStringLiteral("/.X11-unix"), QStringLiteral("it is a hidden entry of the temporary folder")},
        {temporary + QStringLiteral("/.X11-unix/shots"),
         QStringLiteral("it lies inside a hidden entry of the temporary folder")},
        // A link below the temporary folder leads out of it, however it is written.
        {temporary + QStringLiteral("/ssh-link"), outside},
        {temporary + QStringLiteral("/ssh-link/"), outside},
        {temporary + QStringLiteral("/ssh-link/."), outside},
        {temporary + QStringLiteral("/ssh-link/new"), outside},
        {temporary + QStringLiteral("/loop-a/shots"), QStringLiteral("its symbolic links cannot be resolved")},
        // Folders of their own, existing or not, reached directly or through a link.
        {temporary + QStringLiteral("/run/shots"), std::nullopt},
        {temporary + QStringLiteral("/run-link/shots"), std::nullopt},
        {temporary + QStringLiteral("/run-link/."), std::nullopt},
        {temporary + QStringLiteral("/new/shots"), std::nullopt},
        {temporary + QStringLiteral("/new/../run"), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForFolder(testCase.path, folders), testCase.refusal);
    }

    // A path naming a link, in any spelling, resets the link; any other path what it leads to.
    const struct
    {
        QString path;
        QString place;
    } places[] = {
        {temporary + QStringLiteral("/run-link"), temporary + QStringLiteral("/run-link")},
        {temporary + QStringLiteral("/run-link/"), temporary + QStringLiteral("/run-link")},
        {temporary + QStringLiteral("/run-link/."), temporary + QStringLiteral("/run-link")},
        {temporary + QStringLiteral("/run-link/./"), temporary + QStringLiteral("/run-link")},
        {temporary + QStringLiteral("/run-link/shots"), temporary + QStringLiteral("/run/shots")},
        {temporary + QStringLiteral("/run/shots/"), temporary + QStringLiteral("/run/shots")},
        {temporary + QStringLiteral("/new/shots"), temporary + QStringLiteral("/new/shots")},
    };
    for (const auto& testCase : places) {
        SCOPED_TRACE(testCase.path.toStdString());
        EXPECT_EQ(OrriloReleaseTestResetSafety::placeToReset(testCase.path), testCase.place);
    }
}

// The home recorded for the account stays protected whether HOME is unset, relative or pointed
// elsewhere.
TEST(OrriloReleaseTestResetSafety, ProtectsTheHomeOfRecordWhateverHomeSays)
{
    TestEnvironment environment;
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // The password-database home is decoded from the local file-name encoding and cleaned, so it
    // compares with cleaned paths.
    const QString recorded = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    const std::optional<QString> homes[] = {std::nullopt, QStringLiteral("relative/home"), environment.home()};
    for (const auto& home : homes) {
        SCOPED_TRACE(home.value_or(QStringLiteral("(unset)")).toStdString());
        // currentProtectedFolders is called again after each change, so every pass reads the
        // environment as just set.
        if (home)
            environment.set("HOME", *home);
        else
            environment.unset("HOME");
        EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForFolder(
                      recorded, OrriloReleaseTestResetSafety::currentProtectedFolders()),
                  QStringLiteral("it is the home folder"));
    }
    // Both homes, when they differ.
    EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForFolder(environment.home(),
                                                             OrriloReleaseTestResetSafety::currentProtectedFolders()),
              QStringLiteral("it is the home folder"));
}

TEST(OrriloReleaseTestResetSafety, RefusesTheReleaseKeychainService)
{
    // The release service is refused with a reason, and another service name gives std::nullopt.
    EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForKeychainService(QStringLiteral("app.orrilo.credentials")),
              QStringLiteral("it is the release build's keychain service"));
    EXPECT_FALSE(OrriloReleaseTestResetSafety::refusalForKeychainService(QStringLiteral("orrilo.tests.service")));
}
