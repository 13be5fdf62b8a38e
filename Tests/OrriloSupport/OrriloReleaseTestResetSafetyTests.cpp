#include "OrriloReleaseTestResetSafety.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(OrriloReleaseTestResetSafety, RefusesTheUsersFoldersWhateverTheSpelling)
{
    TestEnvironment environment;
    const QString home = environment.home();
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    QFile::link(home + QStringLiteral("/Pictures"), environment.path(QStringLiteral("pictures-link")));
    QFile::link(home, environment.path(QStringLiteral("home-link")));
    const auto folders = OrriloReleaseTestResetSafety::currentProtectedFolders();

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
        SCOPED_TRACE(testCase.path.toStdString());
        EXPECT_EQ(OrriloReleaseTestResetSafety::refusalForFolder(testCase.path, folders), testCase.refusal);
    }
}

TEST(OrriloReleaseTestResetSafety, RefusesTheReleaseTheGlobalAndTheScreenCaptureDomains)
{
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
