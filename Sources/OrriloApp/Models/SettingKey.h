#pragma once

#include "Models/RawValueEnum.h"
#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <type_traits>
#include <utility>

// How the stored types are read: a value of another type reads as absent.
namespace SettingValue {

// A Boolean, or a stored number 0 or 1.
std::optional<bool> readBool(const UserDefaults& defaults, const QString& key);
// A real, or an integer that a real holds exactly.
std::optional<double> readReal(const UserDefaults& defaults, const QString& key);
// An integer, or a whole real within the integer range.
std::optional<qint64> readInteger(const UserDefaults& defaults, const QString& key);
std::optional<QByteArray> readData(const UserDefaults& defaults, const QString& key);

} // namespace SettingValue

// One row of the settings table: the user-defaults key, the type its value is kept as (Boolean,
// real, integer, data, or an enumeration kept as its raw value), the value that an absent or
// unreadable entry stands for, and the rule that brings a value into range.
template <typename T>
class SettingKey
{
public:
    using Normalization = T (*)(T);

    SettingKey(QString key, T defaultValue, Normalization normalization = nullptr)
        : m_key(std::move(key)), m_defaultValue(std::move(defaultValue)), m_normalization(normalization)
    {
    }

    const QString& key() const { return m_key; }
    const T& defaultValue() const { return m_defaultValue; }
    T normalized(T value) const { return m_normalization ? m_normalization(std::move(value)) : value; }

    // The entry as stored; none when it is absent or not of this row's type.
    std::optional<T> stored(const UserDefaults& defaults) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return SettingValue::readBool(defaults, m_key);
        else if constexpr (std::is_same_v<T, double>)
            return SettingValue::readReal(defaults, m_key);
        else if constexpr (std::is_same_v<T, qint64>)
            return SettingValue::readInteger(defaults, m_key);
        else if constexpr (std::is_same_v<T, QByteArray>)
            return SettingValue::readData(defaults, m_key);
        else {
            static_assert(std::is_enum_v<T>, "a setting is a Boolean, real, integer, data or raw-value enumeration");
            const auto text = defaults.stringForKey(m_key);
            return text ? fromRawValue<T>(*text) : std::nullopt;
        }
    }

    // The stored entry, else the default, normalised.
    T value(const UserDefaults& defaults) const { return normalized(stored(defaults).value_or(m_defaultValue)); }

    // The value as it is written: normalised, in its stored form.
    QVariant storedValue(const T& value) const
    {
        const T written = normalized(value);
        if constexpr (std::is_enum_v<T>)
            return toRawValue(written);
        else if constexpr (std::is_same_v<T, qint64>)
            return QVariant(qlonglong(written));
        else
            return QVariant::fromValue(written);
    }

    // The key with the value as it is written, for writing several settings at once.
    std::pair<QString, QVariant> entry(const T& value) const { return {m_key, storedValue(value)}; }

    void write(UserDefaults& defaults, const T& value) const { defaults.set(m_key, storedValue(value)); }

private:
    QString m_key;
    T m_defaultValue;
    Normalization m_normalization;
};
