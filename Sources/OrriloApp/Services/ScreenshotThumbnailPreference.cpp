/*
 * Three settings flags track the floating thumbnail: requested (the user wants it off), explicit
 * preference (the user chose it) and active (the application's change is applied). Every function
 * changes the system value through applyValue and sets or clears active only after that succeeds.
 */
#include "Services/ScreenshotThumbnailPreference.h"

#include "Models/SettingsTable.h"
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"

namespace ScreenshotThumbnailPreference {
namespace {

const FlagKey& requestedFlag = SettingsTable::disableFloatingThumbnailRequested;
const FlagKey& explicitPreferenceFlag = SettingsTable::disableFloatingThumbnailHasExplicitPreference;
const FlagKey& activeFlag = SettingsTable::disableFloatingThumbnailActive;

bool applyValue(const ApplyEnabled& applyEnabled, bool enabled)
{
    // An injected applier is used when given, else the system preference is written.
    return applyEnabled ? applyEnabled(enabled) : setFloatingThumbnailEnabled(enabled);
}

} // namespace

bool setFloatingThumbnailEnabled(bool enabled)
{
    ScreenCapturePreferences::setValue(QStringLiteral("show-thumbnail"), enabled);
    // The result is whether the preferences were written out.
    return ScreenCapturePreferences::synchronize();
}

bool restoreSystemDefaultIfManaged(UserDefaults defaults, ApplyEnabled applyEnabled)
{
    // Only a change the application made itself is undone.
    if (!activeFlag.isSet(defaults))
        return false;
    if (!applyValue(applyEnabled, true))
        return false;
    activeFlag.remove(defaults);
    return true;
}

bool seedFreshInstallDefaultIfNeeded(UserDefaults defaults, ApplyEnabled applyEnabled)
{
    // requested is set before applying, so a failed apply still records it while active stays
    // clear.
    if (explicitPreferenceFlag.isSet(defaults) || requestedFlag.isSet(defaults))
        return false;
    requestedFlag.set(defaults);
    if (!applyValue(applyEnabled, false))
        return false;
    activeFlag.set(defaults);
    return true;
}

bool setDisableFloatingThumbnailRequested(bool requested, UserDefaults defaults, bool markAsExplicitPreference,
                                          ApplyEnabled applyEnabled)
{
    if (requested)
        requestedFlag.set(defaults);
    else
        requestedFlag.remove(defaults);
    if (markAsExplicitPreference)
        explicitPreferenceFlag.set(defaults);
    if (!applyValue(applyEnabled, !requested))
        return false;
    if (requested)
        activeFlag.set(defaults);
    else
        activeFlag.remove(defaults);
    return true;
}

bool applyRequestedLaunchState(UserDefaults defaults, ApplyEnabled applyEnabled)
{
    // With nothing requested the active flag is cleared and the system value is left untouched.
    if (!requestedFlag.isSet(defaults)) {
        activeFlag.remove(defaults);
        return false;
    }
    if (!applyValue(applyEnabled, false))
        return false;
    activeFlag.set(defaults);
    return true;
}

} // namespace ScreenshotThumbnailPreference
