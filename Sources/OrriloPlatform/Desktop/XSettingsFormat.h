#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>

// The binary form of the desktop's settings as an XSETTINGS manager publishes them (the
// freedesktop XSETTINGS format: a byte-order byte, a serial, then typed records of an integer, a
// UTF-8 string or a 16-bit-per-channel colour). The data comes from another program: every length
// is checked against what is there, and anything malformed makes the whole block unreadable rather
// than half read.
namespace XSettingsFormat {

using Value = std::variant<qint32, QString, QColor>;

struct Settings
{
    quint32 serial = 0;
    QMap<QByteArray, Value> values;
};

// The largest block read; a desktop's settings take a few kilobytes.
inline constexpr qsizetype maximumSize = 1 << 20;

// The settings in `data`; none when it is malformed or larger than maximumSize.
std::optional<Settings> parse(const QByteArray& data);

} // namespace XSettingsFormat
