#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// XML property lists, as other tools (Python's plistlib, plutil) read and write them.
// Values map to QVariant: bool, qlonglong (integer), double (real), QString, QByteArray (data),
// QDateTime in UTC (date), QVariantList (array) and QVariantMap (dict).
namespace PropertyListSerialization {

// Containers nested deeper than any real property list are refused: reading such a file fails, and
// writing such a value gives no bytes.
constexpr int maximumNestingDepth = 128;

std::optional<QVariant> read(const QByteArray& xml, QString* errorDescription = nullptr);
// Empty when the value is nested deeper than maximumNestingDepth.
QByteArray write(const QVariant& value);

// Brings a value into the form that read() would give back (ints widen to qlonglong, ...).
QVariant normalized(const QVariant& value);

} // namespace PropertyListSerialization
