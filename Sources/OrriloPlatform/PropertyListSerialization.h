#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// XML property lists, as other tools (Python's plistlib, plutil) read and write them.
// Values map to QVariant: bool, qlonglong (integer), double (real), QString, QByteArray (data),
// QDateTime in UTC (date), QVariantList (array) and QVariantMap (dict).
namespace PropertyListSerialization {

std::optional<QVariant> read(const QByteArray& xml, QString* errorDescription = nullptr);
QByteArray write(const QVariant& value);

// Brings a value into the form that read() would give back (ints widen to qlonglong, ...).
QVariant normalized(const QVariant& value);

} // namespace PropertyListSerialization
