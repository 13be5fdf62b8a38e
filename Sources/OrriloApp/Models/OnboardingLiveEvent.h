/*
 * An event tagged by its kind, whose payload is in fileURL or value depending on that kind. The
 * factories fill the field the kind does not use with its empty or false default, so that whole
 * events compare equal.
 */
#pragma once

#include <QString>

// What the application reports to an open onboarding.
struct OnboardingLiveEvent
{
    enum class Kind { captureDetected, screenRecordingChanged, desktopFolderAccessChanged, captureTimeout };

    Kind kind;
    // captureDetected: the screenshot's file.
    QString fileURL;
    // screenRecordingChanged, desktopFolderAccessChanged: the new value.
    bool value = false;

    static OnboardingLiveEvent captureDetected(const QString& path) { return {Kind::captureDetected, path, false}; }
    static OnboardingLiveEvent screenRecordingChanged(bool granted)
    {
        return {Kind::screenRecordingChanged, {}, granted};
    }
    static OnboardingLiveEvent desktopFolderAccessChanged(bool readable)
    {
        return {Kind::desktopFolderAccessChanged, {}, readable};
    }
    static OnboardingLiveEvent captureTimeout() { return {Kind::captureTimeout, {}, false}; }

    // Memberwise: two captureTimeout events are always equal, and two captures are equal only with
    // the same path.
    bool operator==(const OnboardingLiveEvent&) const = default;
};
