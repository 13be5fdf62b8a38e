#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <utility>

// Enumerations with text raw values. Each enum declares its table with ORRILO_RAW_VALUES; the
// table order is the order of all cases.
template <typename E>
struct RawValueTable;

#define ORRILO_RAW_VALUES(Enum, ...)                                                                                   \
    template <>                                                                                                        \
    struct RawValueTable<Enum>                                                                                         \
    {                                                                                                                  \
        static constexpr auto entries = std::to_array<std::pair<Enum, const char*>>({__VA_ARGS__});                    \
    }

template <typename E>
QString toRawValue(E value)
{
    for (const auto& [candidate, raw] : RawValueTable<E>::entries)
        if (candidate == value)
            return QString::fromLatin1(raw);
    return {};
}

// Exact, case-sensitive match; none for any other text.
template <typename E>
std::optional<E> fromRawValue(const QString& text)
{
    for (const auto& [candidate, raw] : RawValueTable<E>::entries)
        if (text == QLatin1String(raw))
            return candidate;
    return std::nullopt;
}

template <typename E>
QList<E> allCases()
{
    QList<E> cases;
    for (const auto& entry : RawValueTable<E>::entries)
        cases.append(entry.first);
    return cases;
}
