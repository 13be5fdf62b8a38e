/*
 * Writes the application's reported test state as a JSON object and reads it back. The run ID, a
 * whole screenshot count, the permission snapshot and the four flags are required with the right
 * types. Optional strings and dates are written only when set, and when read they may be absent
 * but not mistyped. Dates pass through ISO8601 in both directions.
 */
#include "OrriloSupport/OrriloReleaseTestState.h"

#include "OrriloPlatform/Runtime/ISO8601.h"

namespace {

void insertOptional(QJsonObject& object, const char* name, const std::optional<QString>& value)
{
    // An unset value writes no member at all rather than null, so the reader sees it as undefined.
    if (value)
        object.insert(QLatin1String(name), *value);
}

void insertOptional(QJsonObject& object, const char* name, const std::optional<QDateTime>& value)
{
    if (value)
        object.insert(QLatin1String(name), ISO8601::format(*value));
}

// False when the member is there with the wrong type.
bool readOptional(const QJsonObject& object, const char* name, std::optional<QString>& target)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // An absent member leaves the target as it is, which is none for a new state. A JSON null is
    // not undefined, so it fails as a wrong type.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    target = value.toString();
    return true;
}

bool readOptional(const QJsonObject& object, const char* name, std::optional<QDateTime>& target)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    // A string that ISO8601::parse rejects fails the same way a wrong type does.
    const auto date = value.isString() ? ISO8601::parse(value.toString()) : std::nullopt;
    if (!date)
        return false;
    target = date;
    return true;
}

bool readBool(const QJsonObject& object, const char* name, bool& target)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // The flags are required: an absent member fails just as a mistyped one does.
    if (!value.isBool())
        return false;
    target = value.toBool();
    return true;
}

} // namespace

QJsonObject OrriloReleaseTestState::toJson() const
{
    QJsonObject object{
        {QStringLiteral("runID"), runID},
        {QStringLiteral("onboardingVisible"), onboardingVisible},
        {QStringLiteral("installPromptVisible"), installPromptVisible},
        {QStringLiteral("screenshotCount"), double(screenshotCount)},
        {QStringLiteral("floatingThumbnailDisabledRequested"), floatingThumbnailDisabledRequested},
        {QStringLiteral("statusItemVisible"), statusItemVisible},
        {QStringLiteral("permissionState"), permissionState.toJson()},
    };
    insertOptional(object, "appVersion", appVersion);
    insertOptional(object, "launchedAt", launchedAt);
    insertOptional(object, "lastUpdatedAt", lastUpdatedAt);
    insertOptional(object, "onboardingState", onboardingState);
    insertOptional(object, "onboardingCurrentStep", onboardingCurrentStep);
    insertOptional(object, "latestScreenshotPath", latestScreenshotPath);
    insertOptional(object, "selectedScreenshotPath", selectedScreenshotPath);
    insertOptional(object, "lastInteractiveScreenshotTrigger", lastInteractiveScreenshotTrigger);
    return object;
}

std::optional<OrriloReleaseTestState> OrriloReleaseTestState::fromJson(const QJsonObject& object)
{
    OrriloReleaseTestState state;
    const QJsonValue runID = object.value(QStringLiteral("runID"));
    const QJsonValue count = object.value(QStringLiteral("screenshotCount"));
    const auto permissions =
        OrriloReleaseTestPermissionSnapshot::fromJson(object.value(QStringLiteral("permissionState")));
    // The count must be a whole number: 3.0 passes, while 3.5 fails because qint64(3.5) is 3 and
    // 3.0 differs from 3.5.
    if (!runID.isString() || !count.isDouble() || count.toDouble() != double(qint64(count.toDouble())) || !permissions)
        return std::nullopt;
    state.runID = runID.toString();
    state.screenshotCount = qint64(count.toDouble());
    state.permissionState = *permissions;
    // The && chain stops at the first bad member, so the state may be partly filled, but it is
    // then discarded.
    const bool complete =
        readBool(object, "onboardingVisible", state.onboardingVisible)
        && readBool(object, "installPromptVisible", state.installPromptVisible)
        && readBool(object, "floatingThumbnailDisabledRequested", state.floatingThumbnailDisabledRequested)
        && readBool(object, "statusItemVisible", state.statusItemVisible)
        && readOptional(object, "appVersion", state.appVersion) && readOptional(object, "launchedAt", state.launchedAt)
        && readOptional(object, "lastUpdatedAt", state.lastUpdatedAt)
        && readOptional(object, "onboardingState", state.onboardingState)
        && readOptional(object, "onboardingCurrentStep", state.onboardingCurrentStep)
        && readOptional(object, "latestScreenshotPath", state.latestScreenshotPath)
        && readOptional(object, "selectedScreenshotPath", state.selectedScreenshotPath)
        && readOptional(object, "lastInteractiveScreenshotTrigger", state.lastInteractiveScreenshotTrigger);
    if (!complete)
        return std::nullopt;
    return state;
}
