/*
 * Typed readers over the stored defaults: each gives none for an absent key or a value of another
 * type, and converts between integer and real storage only when no value is lost.
 */
#include "Models/SettingKey.h"

#include <cmath>

namespace SettingValue {

std::optional<bool> readBool(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    // For example, a stored 1 or 1.0 reads as true and 0 as false, while 2, 0.5 and text read as
    // none.
    case QMetaType::LongLong:
    case QMetaType::Double:
        // A stored 0 or 1 counts as a Boolean.
        if (value->toDouble() == 0.0 || value->toDouble() == 1.0)
            return value->toDouble() == 1.0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<double> readReal(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Double)
        return value->toDouble();
    if (value->typeId() == QMetaType::LongLong) {
        const qint64 integer = value->toLongLong();
        // Integers beyond 2^53 may not survive this conversion, and the round-trip check rejects
        // them; for example, 2^53+1 becomes 2^53 and reads as none. The strict upper bound keeps
        // 2^63, which the cast back could not hold, out.
        const double converted = double(integer);
        if (converted >= -9223372036854775808.0 && converted < 9223372036854775808.0 && qint64(converted) == integer)
            return converted;
    }
    return std::nullopt;
}

std::optional<qint64> readInteger(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::LongLong)
        return value->toLongLong();
    if (value->typeId() == QMetaType::Double) {
        const double d = value->toDouble();
        // For example, 10.0 reads as 10, while 10.5, NaN, infinities and anything of 2^63 or more
        // read as none.
        if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<QByteArray> readData(const UserDefaults& defaults, const QString& key)
{
    return defaults.dataForKey(key);
}

} // namespace SettingValue
