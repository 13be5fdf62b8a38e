#pragma once

#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QString>

// A row of the settings table for a Boolean that is only ever set to true or removed. It is read
// leniently: a missing key is false, and a number other than 0 or the text "yes" or "true" is true.
class FlagKey
{
public:
    explicit FlagKey(QString key) : m_key(std::move(key)) {}

    const QString& key() const { return m_key; }
    bool isSet(const UserDefaults& defaults) const { return defaults.boolForKey(m_key); }
    void set(UserDefaults& defaults) const { defaults.set(m_key, true); }
    void remove(UserDefaults& defaults) const { defaults.removeObject(m_key); }

private:
    QString m_key;
};
