#include "Services/ScreenshotThumbnailPreference.h"

#include "ScreenCapturePreferences.h"
#include "Utilities/AppDefaults.h"

namespace ScreenshotThumbnailPreference {
namespace {

UserDefaults defaultsOrApp(std::optional<UserDefaults> appDefaults)
{
    return appDefaults ? *appDefaults : AppDefaults::current();
}

bool applyValue(const ApplyEnabled& applyEnabled, bool enabled)
{
    return applyEnabled ? applyEnabled(enabled) : setFloatingThumbnailEnabled(enabled);
}

} // namespace

bool setFloatingThumbnailEnabled(bool enabled)
{
    ScreenCapturePreferences::setValue(QStringLiteral("show-thumbnail"), enabled);
    return ScreenCapturePreferences::synchronize();
}

bool restoreSystemDefaultIfManaged(std::optional<UserDefaults> appDefaults, ApplyEnabled applyEnabled)
{
    UserDefaults defaults = defaultsOrApp(std::move(appDefaults));
    if (!defaults.boolForKey(activeKey))
        return false;
    if (!applyValue(applyEnabled, true))
        return false;
    defaults.removeObject(activeKey);
    return true;
}

bool seedFreshInstallDefaultIfNeeded(std::optional<UserDefaults> appDefaults, ApplyEnabled applyEnabled)
{
    UserDefaults defaults = defaultsOrApp(std::move(appDefaults));
    if (defaults.boolForKey(hasExplicitPreferenceKey) || defaults.boolForKey(requestedKey))
        return false;
    defaults.set(requestedKey, true);
    if (!applyValue(applyEnabled, false))
        return false;
    defaults.set(activeKey, true);
    return true;
}

bool setDisableFloatingThumbnailRequested(bool requested, std::optional<UserDefaults> appDefaults,
                                          bool markAsExplicitPreference, ApplyEnabled applyEnabled)
{
    UserDefaults defaults = defaultsOrApp(std::move(appDefaults));
    if (requested)
        defaults.set(requestedKey, true);
    else
        defaults.removeObject(requestedKey);
    if (markAsExplicitPreference)
        defaults.set(hasExplicitPreferenceKey, true);
    if (!applyValue(applyEnabled, !requested))
        return false;
    if (requested)
        defaults.set(activeKey, true);
    else
        defaults.removeObject(activeKey);
    return true;
}

bool applyRequestedLaunchState(std::optional<UserDefaults> appDefaults, ApplyEnabled applyEnabled)
{
    UserDefaults defaults = defaultsOrApp(std::move(appDefaults));
    if (!defaults.boolForKey(requestedKey)) {
        defaults.removeObject(activeKey);
        return false;
    }
    if (!applyValue(applyEnabled, false))
        return false;
    defaults.set(activeKey, true);
    return true;
}

} // namespace ScreenshotThumbnailPreference
