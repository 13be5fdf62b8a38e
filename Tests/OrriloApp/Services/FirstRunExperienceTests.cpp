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
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.progressState")), toRawValue(testCase.expected));
    }
}

TEST(FirstRunExperience, ChoosesTheFirstStep)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("first.step"));
    using S = OrriloOnboardingStep;
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::pending, defaults), S::welcome);
    FirstRunExperience::persistOnboardingResumeStep(S::demo, defaults);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("onboarding.autoResumeStep")), QStringLiteral("demo"));
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::pending, defaults), S::demo);
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(true, OnboardingProgressState::pending, defaults), S::welcome);
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::completed, defaults),
              S::welcome);
    defaults.set(QStringLiteral("onboarding.autoResumeStep"), QStringLiteral("Demo"));
    EXPECT_EQ(FirstRunExperience::initialOnboardingStep(false, OnboardingProgressState::pending, defaults), S::welcome);
    EXPECT_EQ(allCases<S>(), (QList<S>{S::welcome, S::permissions, S::demo, S::firstScreenshot}));
}

TEST(FirstRunExperience, KnowsWhetherTheBundleIsInAnApplicationsFolder)
{
    TestEnvironment environment;
    const QString home = environment.home();
    QDir().mkpath(home + QStringLiteral("/Applications/Tools/Orrilo.app"));
    QDir().mkpath(home + QStringLiteral("/ApplicationsOld/Orrilo.app"));
    QDir().mkpath(home + QStringLiteral("/Downloads/Orrilo.app"));
    QFile::link(home + QStringLiteral("/Applications/Tools/Orrilo.app"), home + QStringLiteral("/Linked.app"));
    const struct
    {
        QString path;
        bool installed;
    } cases[] = {
        {QStringLiteral("/Applications/Orrilo.app"), true},
        {QStringLiteral("/ApplicationsOld/Orrilo.app"), false},
        {home + QStringLiteral("/Applications/Tools/Orrilo.app"), true},
        {home + QStringLiteral("/ApplicationsOld/Orrilo.app"), false},
        {home + QStringLiteral("/Downloads/Orrilo.app"), false},
        {home + QStringLiteral("/Linked.app"), true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        EXPECT_EQ(FirstRunExperience::isInstalledInApplications(testCase.path, home), testCase.installed);
    }
    EXPECT_EQ(
        FirstRunExperience::preferredInstallDestinations(home + QStringLiteral("/Downloads/Orrilo.app"), home),
        (QStringList{QStringLiteral("/Applications/Orrilo.app"), home + QStringLiteral("/Applications/Orrilo.app")}));
}
