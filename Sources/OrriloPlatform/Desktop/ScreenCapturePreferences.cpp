/*
 * Gives get, set and remove access to the screen-capture preference domain, and opens a fresh
 * UserDefaults suite for it on every call, so nothing is kept here between calls.
 */
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"

#include "OrriloPlatform/Storage/UserDefaults.h"

namespace ScreenCapturePreferences {
namespace {

UserDefaults domain()
{
    // The name is a fixed, valid domain name.
    return *UserDefaults::suite(QString::fromLatin1(domainName));
}

} // namespace

std::optional<QVariant> value(const QString& key)
{
    UserDefaults defaults = domain();
    // The suite is synchronized before reading, so the value comes from the store as it is at this
    // moment.
    defaults.synchronize();
    return defaults.object(key);
}

bool setValue(const QString& key, const QVariant& value) { return domain().set(key, value); }

bool removeValue(const QString& key) { return domain().removeObject(key); }

bool synchronize() { return domain().synchronize(); }

QString settingsPath() { return domain().filePath(); }

} // namespace ScreenCapturePreferences
