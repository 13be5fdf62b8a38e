/*
 * Tests of the ScreenshotThumbnailPreference functions. They store a request to disable the
 * floating screenshot thumbnail as three UserDefaults flags and apply it to the system's
 * "show-thumbnail" setting through ScreenCapturePreferences. The fixture's keys() reads the flags
 * as letters, and systemThumbnail() reads the system value, so each step can be checked on both
 * sides.
 */
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "Services/ScreenshotThumbnailPreference.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace TP = ScreenshotThumbnailPreference;

namespace {

struct PreferenceFixture
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("thumbnail.tests"));

    // Requested, explicit choice and active, in that order, each a letter when set or '-' when
    // not. For example, "R-A" means requested and applied with no explicit choice.
    QString keys() const
    {
        return QStringLiteral("%1%2%3").arg(
            defaults.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.requested")) ? "R" : "-",
            defaults.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.hasExplicitPreference")) ? "E" : "-",
            defaults.boolForKey(QStringLiteral("settings.disableFloatingThumbnail.active")) ? "A" : "-");
    }

    std::optional<bool> systemThumbnail() const
    {
        const auto value = ScreenCapturePreferences::value(QStringLiteral("show-thumbnail"));
        // nullopt means the system value is not set at all.
        return value ? std::optional<bool>(value->toBool()) : std::nullopt;
    }
};

} // namespace

TEST(ScreenshotThumbnailPreference, FirstRunDefaultAppliesOnceAndNotAfterAnExplicitChoice)
{
    PreferenceFixture fixture;
    // A fresh install seeds the request and applies it, but without marking it explicit. A second
    // call finds it seeded and does nothing.
    EXPECT_TRUE(TP::seedFreshInstallDefaultIfNeeded(fixture.defaults));
    EXPECT_EQ(fixture.keys(), QStringLiteral("R-A"));
    EXPECT_EQ(fixture.systemThumbnail(), false);
    EXPECT_FALSE(TP::seedFreshInstallDefaultIfNeeded(fixture.defaults));

    PreferenceFixture chosen;
    // An explicit choice to keep the thumbnail blocks the seeding entirely.
    TP::setDisableFloatingThumbnailRequested(false, chosen.defaults, true);
    EXPECT_FALSE(TP::seedFreshInstallDefaultIfNeeded(chosen.defaults));
    EXPECT_EQ(chosen.keys(), QStringLiteral("-E-"));
    EXPECT_EQ(chosen.systemThumbnail(), true);
}

TEST(ScreenshotThumbnailPreference, QuitRestoresAndTheNextStartAppliesAgain)
{
    PreferenceFixture fixture;
    TP::setDisableFloatingThumbnailRequested(true, fixture.defaults, true);
    EXPECT_EQ(fixture.keys(), QStringLiteral("REA"));
    EXPECT_EQ(fixture.systemThumbnail(), false);

    // Restoring clears active and gives the system back its thumbnail. The second call returns
    // false, since nothing is managed any more.
    EXPECT_TRUE(TP::restoreSystemDefaultIfManaged(fixture.defaults));
    EXPECT_EQ(fixture.keys(), QStringLiteral("RE-"));
    EXPECT_EQ(fixture.systemThumbnail(), true);
    EXPECT_FALSE(TP::restoreSystemDefaultIfManaged(fixture.defaults));

    // Start after a crash: restore first, then apply again.
    EXPECT_TRUE(TP::applyRequestedLaunchState(fixture.defaults));
    EXPECT_TRUE(TP::restoreSystemDefaultIfManaged(fixture.defaults));
    EXPECT_TRUE(TP::applyRequestedLaunchState(fixture.defaults));
    EXPECT_EQ(fixture.keys(), QStringLiteral("REA"));
    EXPECT_EQ(fixture.systemThumbnail(), false);
}

TEST(ScreenshotThumbnailPreference, FailedChangesLeaveActiveAsItWas)
{
    PreferenceFixture fixture;
    int calls = 0;
    // The applier counts its calls and always reports failure.
    const TP::ApplyEnabled failing = [&](bool) {
        ++calls;
        return false;
    };
    // The failed apply still records the request and the explicit choice, but active stays unset.
    EXPECT_FALSE(TP::setDisableFloatingThumbnailRequested(true, fixture.defaults, true, failing));
    EXPECT_EQ(fixture.keys(), QStringLiteral("RE-"));
    EXPECT_FALSE(TP::applyRequestedLaunchState(fixture.defaults, failing));
    EXPECT_EQ(fixture.keys(), QStringLiteral("RE-"));

    TP::setDisableFloatingThumbnailRequested(true, fixture.defaults, true);
    // A failed re-enable leaves active set, so the system may still have the thumbnail off.
    EXPECT_FALSE(TP::setDisableFloatingThumbnailRequested(false, fixture.defaults, true, failing));
    EXPECT_EQ(fixture.keys(), QStringLiteral("-EA"));
    // The next start's launch step clears "active" without touching the system.
    EXPECT_FALSE(TP::applyRequestedLaunchState(fixture.defaults, failing));
    EXPECT_EQ(fixture.keys(), QStringLiteral("-E-"));
    // Calls at the two failed applies and the failed re-enable make 3; the launch step that only
    // cleared active made none.
    EXPECT_EQ(calls, 3);
}
