/*
 * Tests first-run decisions made from stored defaults and from the file system. These are the
 * onboarding progress state, which is read and written back, the first onboarding step with its
 * saved resume step, whether a bundle path lies in an Applications folder, and where an install
 * should go. Each test runs inside a TestEnvironment, so its defaults suite and file tree are its
 * own. The file tests build a tree under a temporary root and pass home and root in explicitly.
 */
#include "Services/FirstRunExperience.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(FirstRunExperience, DecidesAndStoresTheProgressStateAtLaunch)
{
    const struct
    {
        const char* name;
        QVariantMap stored;
        OnboardingProgressState expected;
    } cases[] = {
        {"empty", {}, OnboardingProgressState::pending},
        {"existingInstall",
         {{"onboarding.progressState", QStringLiteral("existingInstall")}},
         OnboardingProgressState::pending},
        {"unknown word", {{"onboarding.progressState", QStringLiteral("Completed")}}, OnboardingProgressState::pending},
        {"completed", {{"onboarding.progressState", QStringLiteral("completed")}}, OnboardingProgressState::completed},
        {"pending with v2 flag",
         {{"onboarding.progressState", QStringLiteral("pending")}, {"onboarding.quick.v2.completed", true}},
         OnboardingProgressState::completed},
        {"legacy flag only", {{"onboarding.floatingThumbnail.v1.completed", true}}, OnboardingProgressState::completed},
        {"v3 flag false", {{"onboarding.quick.v3.completed", false}}, OnboardingProgressState::pending},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestEnvironment environment;
        UserDefaults defaults = *UserDefaults::suite(QStringLiteral("first.run"));
        defaults.setValues(testCase.stored);
        EXPECT_EQ(FirstRunExperience::resolveProgressState(defaults), testCase.expected);
        // The state is written back under the same key as its raw value, so an unknown word is
        // replaced by "pending".
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.progressState")), toRawValue(testCase.expected));
    }
}

TEST(FirstRunExperience, ChoosesTheFirstStep)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("first.step"));
    using S = OrriloOnboardingStep;
    // With no saved resume step the first step is welcome.
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::pending, defaults), S::welcome);
    FirstRunExperience::persistOnboardingResumeStep(S::demo, defaults);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.autoResumeStep")), QStringLiteral("demo"));
    // A saved resume step is used only when the first argument is false and the state is pending.
    // With true, or with completed, the first step is welcome.
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::pending, defaults), S::demo);
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(true, OnboardingProgressState::pending, defaults), S::welcome);
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::completed, defaults),
              S::welcome);
    // The saved name must match exactly, so "Demo" is ignored and welcome is chosen.
    defaults.set(QStringLiteral("onboarding.autoResumeStep"), QStringLiteral("Demo"));
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::pending, defaults), S::welcome);
    // allCases lists the steps in declaration order.
    EXPECT_EQ(allCases<S>(), (QList<S>{S::welcome, S::permissions, S::demo, S::firstScreenshot}));
}

// A file system of the test's own: its root holds an "Applications" folder or not, and the user
// is root (home /root), an ordinary user, or one without a home (HOME unset: the home is the root).
struct FileSystemFixture
{
    // Declared before root, so it exists when root's initializer calls environment.path.
    TestEnvironment environment;
    QString root = environment.path(QStringLiteral("fs"));

    // Always creates the root. When asked, it also creates a system Applications folder holding a
    // bundle.
    explicit FileSystemFixture(bool withSystemApplications)
    {
        QDir().mkpath(root);
        if (withSystemApplications)
            QDir().mkpath(root + QStringLiteral("/Applications/Orrilo.app"));
    }
};

TEST(FirstRunExperience, KnowsWhetherTheBundleIsInAnApplicationsFolder)
{
    FileSystemFixture fixture(true);
    const QString root = fixture.root;
    const QString home = root + QStringLiteral("/home/user");
    QDir().mkpath(home + QStringLiteral("/Applications/Tools/Orrilo.app"));
    QDir().mkpath(home + QStringLiteral("/ApplicationsOld/Orrilo.app"));
    QDir().mkpath(home + QStringLiteral("/Downloads/Orrilo.app"));
    QDir().mkpath(root + QStringLiteral("/ApplicationsOld/Orrilo.app"));
    // QFile::link makes the second path a symbolic link to the first. A link outside Applications
    // counts as installed when its target is inside one.
    QFile::link(home + QStringLiteral("/Applications/Tools/Orrilo.app"), home + QStringLiteral("/Linked.app"));
    QFile::link(root + QStringLiteral("/Applications/Orrilo.app"), home + QStringLiteral("/SystemLinked.app"));
    const struct
    {
        QString path;
        bool installed;
    } cases[] = {
        {root + QStringLiteral("/Applications/Orrilo.app"), true},
        {root + QStringLiteral("/ApplicationsOld/Orrilo.app"), false},
        {home + QStringLiteral("/Applications/Tools/Orrilo.app"), true},
        {home + QStringLiteral("/ApplicationsOld/Orrilo.app"), false},
        {home + QStringLiteral("/Downloads/Orrilo.app"), false},
        {home + QStringLiteral("/Linked.app"), true},
        {home + QStringLiteral("/SystemLinked.app"), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        // A folder named exactly Applications, under home or under root, counts even through a
        // subfolder like Tools. "ApplicationsOld" and Downloads do not. The root is also passed
        // with a trailing slash, and the answer must be the same.
        EXPECT_EQ(FirstRunExperience::isInstalledInApplications(testCase.path, home, root), testCase.installed);
        EXPECT_EQ(FirstRunExperience::isInstalledInApplications(testCase.path, home, root + QLatin1Char('/')),
                  testCase.installed);
    }
}

TEST(FirstRunExperience, InstallsOnlyIntoTheHomeFoldersApplications)
{
    const struct
    {
        const char* name;
        bool withSystemApplications;
        QString home; // relative to the root
        QStringList destinations;
    } cases[] = {
        {"root user", false, QStringLiteral("root"), {QStringLiteral("root/Applications/Orrilo.app")}},
        {"root user, /Applications exists",
         true,
         QStringLiteral("root"),
         {QStringLiteral("root/Applications/Orrilo.app")}},
        {"ordinary user", false, QStringLiteral("home/user"), {QStringLiteral("home/user/Applications/Orrilo.app")}},
        {"ordinary user, /Applications exists",
         true,
         QStringLiteral("home/user"),
         {QStringLiteral("home/user/Applications/Orrilo.app")}},
        {"no home", false, QString(), {}},
        {"no home, /Applications exists", true, QString(), {}},
        {"home written with a trailing slash",
         false,
         QStringLiteral("root/"),
         {QStringLiteral("root/Applications/Orrilo.app")}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FileSystemFixture fixture(testCase.withSystemApplications);
        // The home folder is created even when it is only the root, so each case starts from a
        // home that exists.
        const QString home = fixture.root + QLatin1Char('/') + testCase.home;
        QDir().mkpath(home);
        QStringList expected;
        for (const QString& destination : testCase.destinations)
            expected << fixture.root + QLatin1Char('/') + destination;
        // The source bundle sits in the home's Downloads folder. Only the home's own Applications
        // folder is offered, even when the root has one, and no home means no destination at all.
        EXPECT_EQ(FirstRunExperience::preferredInstallDestinations(home + QStringLiteral("/Downloads/Orrilo.app"), home,
                                                                   fixture.root),
                  expected);
    }
}
