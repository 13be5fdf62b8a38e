/*
 * Writes a QJsonValue as JSON text by recursion. write() handles each value type and passes
 * objects, as name and value pairs, to writeMembers(), which encode() can also call directly to
 * keep a caller's member order. Indentation comes from the depth passed down, two spaces per
 * level, and is added only when prettyPrinted is set.
 */
#include "OrriloPlatform/Runtime/JSONEncoder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

void writeString(QByteArray& out, const QString& text)
{
    out += '"';
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += byte;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double value)
{
    // NaN and the infinities have no JSON form and are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Whole values inside the bound are written as integers: 3.0 as "3" and -0.0 as "0". Other
    // values take the shortest text that reads back the same, so 0.1 gives "0.1".
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0) {
        out += QByteArray::number(qint64(value));
        return;
    }
    out += QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

} // namespace

void JSONEncoder::writeMembers(QByteArray& out, const OrderedMembers& members, int depth) const
{
    const bool pretty = m_options.testFlag(prettyPrinted);
    // At depth 0, members are indented two spaces and the closing brace not at all.
    const QByteArray inner = pretty ? QByteArray(2 * (depth + 1), ' ') : QByteArray();
    out += '{';
    if (pretty)
        out += '\n';
    for (qsizetype i = 0; i < members.size(); ++i) {
        out += inner;
        writeString(out, members.at(i).first);
        out += pretty ? " : " : ":";
        write(out, members.at(i).second, depth + 1);
        // No comma follows the last member.
        if (i + 1 < members.size())
            out += ',';
        if (pretty)
            out += '\n';
    }
    if (pretty) {
        // An empty pretty object is written as "{", two line breaks and "}".
        if (members.isEmpty())
            out += '\n';
        out += QByteArray(2 * depth, ' ');
    }
    out += '}';
}

void JSONEncoder::write(QByteArray& out, const QJsonValue& value, int depth) const
{
    const bool pretty = m_options.testFlag(prettyPrinted);
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        const QByteArray inner = pretty ? QByteArray(2 * (depth + 1), ' ') : QByteArray();
        out += '[';
        if (pretty)
            out += '\n';
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += inner;
            write(out, array.at(i), depth + 1);
            if (i + 1 < array.size())
                out += ',';
            if (pretty)
                out += '\n';
        }
        if (pretty) {
            if (array.isEmpty())
                out += '\n';
            out += QByteArray(2 * depth, ' ');
        }
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        OrderedMembers members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append({it.key(), it.value()});
        if (m_options.testFlag(sortedKeys))
            std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        writeMembers(out, members, depth);
        break;
    }
    }
}

QByteArray JSONEncoder::encode(const QJsonValue& value) const
{
    QByteArray out;
    write(out, value, 0);
    return out;
}

// Only the top level keeps the given order; nested objects are read from QJsonObject.
QByteArray JSONEncoder::encode(const OrderedMembers& members) const
{
    QByteArray out;
    writeMembers(out, members, 0);
    return out;
}
