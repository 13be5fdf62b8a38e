/*
 * Converts between XML property lists and QVariant trees. read requires a <plist> root and reads
 * the first value inside it; readValue, readDict and readArray then recurse with a depth counter
 * bounded by maximumNestingDepth. Every failure goes through the reader's raiseError, which ends
 * the parse, and read turns that into none together with the reader's message. write refuses
 * values that are too deep before it starts, and it indents only the outer levels. normalized
 * converts integers, floats, dates, string lists and hashes into the forms read returns for them.
 */
#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace PropertyListSerialization {
namespace {

// Past this depth the writer stops indenting: deep files stay about the size they were read at.
constexpr int maximumIndentedDepth = 16;

// Declared ahead because readDict and readArray recurse into it.
std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth);

// Whether XML can carry the text as it is: no lone surrogate halves and no characters outside
// XML's character range. A document in another encoding than UTF-8 can decode to such text, which
// would not survive being written back.
bool isXmlText(const QString& text)
{
    // Walks UTF-16 units and steps over a valid pair as a whole; U+1F600, stored as D83D DE00,
    // passes, while a lone DE00 fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(unit))
            return false;
        // Controls below 0x20 other than tab, LF and CR are outside XML's character range.
        if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r')
            return false;
        if (unit == 0xFFFE || unit == 0xFFFF)
            return false;
    }
    return true;
}

// The text of the element the reader is on; text XML cannot carry makes the document unreadable.
QString readText(QXmlStreamReader& xml)
{
    const QString text = xml.readElementText();
    // Checks only after a successful read, so any error from the reader itself keeps its own
    // message.
    if (!xml.hasError() && !isXmlText(text))
        xml.raiseError(QStringLiteral("text that is not valid Unicode"));
    return text;
}

bool enterContainer(QXmlStreamReader& xml, int depth)
{
    // The root container has depth 0, so at most maximumNestingDepth containers can be nested.
    if (depth < maximumNestingDepth)
        return true;
    xml.raiseError(QStringLiteral("nested deeper than %1 levels").arg(maximumNestingDepth));
    return false;
}

std::optional<QVariant> readDict(QXmlStreamReader& xml, int depth)
{
    if (!enterContainer(xml, depth))
        return std::nullopt;
    QVariantMap map;
    // Returns false at the container's end tag, which ends the loop; a reader error also stops it
    // and is picked up by read through hasError.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            xml.raiseError(QStringLiteral("expected <key> in <dict>"));
            return std::nullopt;
        }
        const QString key = readText(xml);
        if (xml.hasError())
            return std::nullopt;
        // A <key> followed directly by </dict> is an error.
        if (!xml.readNextStartElement()) {
            xml.raiseError(QStringLiteral("missing value for key %1").arg(key));
            return std::nullopt;
        }
        auto value = readValue(xml, depth + 1);
        if (!value)
            return std::nullopt;
        // A repeated key keeps the last value.
        map.insert(key, *value);
    }
    return map;
}

std::optional<QVariant> readArray(QXmlStreamReader& xml, int depth)
{
    if (!enterContainer(xml, depth))
        return std::nullopt;
    QVariantList list;
    while (xml.readNextStartElement()) {
        auto value = readValue(xml, depth + 1);
        if (!value)
            return std::nullopt;
        list.append(*value);
    }
    return list;
}

// Expects the reader on a value's start element; leaves it on that element's end. `depth` counts
// the containers around the value.
std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth)
{
    const auto name = xml.name();
    if (name == QLatin1String("dict"))
        return readDict(xml, depth);
    if (name == QLatin1String("array"))
        return readArray(xml, depth);
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        // Moves to the end tag, as readValue requires; any content inside <true/> is ignored.
        xml.skipCurrentElement();
        return QVariant(value);
    }
    if (name == QLatin1String("string")) {
        const QString text = readText(xml);
        if (xml.hasError())
            return std::nullopt;
        return QVariant(text);
    }
    if (name == QLatin1String("integer")) {
        // The format holds signed and unsigned 64-bit integers.
        const QString text = xml.readElementText().trimmed();
        bool ok = false;
        // Signed is tried first, so "-5" and "42" become qlonglong; only text toLongLong rejects
        // but toULongLong accepts, such as "18446744073709551615", becomes qulonglong.
        const qlonglong value = text.toLongLong(&ok);
        if (ok)
            return QVariant(value);
        const qulonglong unsignedValue = text.toULongLong(&ok);
        if (ok)
            return QVariant(unsignedValue);
        xml.raiseError(QStringLiteral("bad <integer>"));
        return std::nullopt;
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const QString text = xml.readElementText().trimmed();
        double value = text.toDouble(&ok);
        if (!ok) {
            const QString lower = text.toLower();
            if (lower == QLatin1String("nan")) {
                value = qQNaN();
                ok = true;
            } else if (lower == QLatin1String("inf") || lower == QLatin1String("+inf")) {
                value = qInf();
                ok = true;
            } else if (lower == QLatin1String("-inf")) {
                value = -qInf();
                ok = true;
            }
        }
        if (!ok) {
            xml.raiseError(QStringLiteral("bad <real>"));
            return std::nullopt;
        }
        return QVariant(value);
    }
    if (name == QLatin1String("data")) {
        // Spaces, tabs and line breaks are stripped before decoding, since files often wrap long
        // data across lines.
        const QByteArray text = xml.readElementText().toLatin1();
        auto decoded = QByteArray::fromBase64Encoding(
            QByteArray(text).replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', ""));
        if (!decoded) {
            xml.raiseError(QStringLiteral("bad <data>"));
            return std::nullopt;
        }
        return QVariant(*decoded);
    }
    if (name == QLatin1String("date")) {
        const QDateTime date = QDateTime::fromString(xml.readElementText().trimmed(), Qt::ISODate);
        if (!date.isValid()) {
            xml.raiseError(QStringLiteral("bad <date>"));
            return std::nullopt;
        }
        // Stored in UTC so equal instants compare equal whatever zone offset the file used.
        return QVariant(date.toUTC());
    }
    // Any other element name ends the read with an error.
    xml.raiseError(QStringLiteral("unknown element <%1>").arg(name.toString()));
    return std::nullopt;
}

// Scalars count 0 and each list or map adds 1 over its deepest element, so [ {a: 1} ] gives 2 and
// an empty list gives 1.
int nestingDepth(const QVariant& value)
{
    int deepest = 0;
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        for (const QVariant& element : value.toList())
            deepest = std::max(deepest, nestingDepth(element));
        return deepest + 1;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        for (const QVariant& element : value.toMap())
            deepest = std::max(deepest, nestingDepth(element));
        return deepest + 1;
    default:
        return 0;
    }
}

void writeValue(QXmlStreamWriter& xml, const QVariant& value, int depth)
{
    // One tab per level up to a bound; deeper elements start their lines unindented.
    xml.setAutoFormattingIndent(depth < maximumIndentedDepth ? -1 : 0);
    switch (value.typeId()) {
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Narrower integer types go through toLongLong; ULongLong is handled separately so values
        // above the signed maximum keep their digits.
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        break;
    case QMetaType::ULongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        QString text;
        if (qIsNaN(d))
            text = QStringLiteral("nan");
        else if (qIsInf(d))
            text = d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
        else
            text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        xml.writeTextElement(QStringLiteral("real"), text);
        break;
    }
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QDateTime:
        // Written in UTC, which matches the UTC value read produces.
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        break;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& element : value.toList())
            writeValue(xml, element, depth + 1);
        // Restores this level's indent after the children, so the end tag lines up with its start
        // tag.
        xml.setAutoFormattingIndent(depth < maximumIndentedDepth ? -1 : 0);
        xml.writeEndElement();
        break;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml.setAutoFormattingIndent(depth < maximumIndentedDepth ? -1 : 0);
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(xml, it.value(), depth + 1);
        }
        xml.setAutoFormattingIndent(depth < maximumIndentedDepth ? -1 : 0);
        xml.writeEndElement();
        break;
    }
    default:
        // Strings and any other type are written through toString, which gives an empty <string/>
        // for types without a string conversion.
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    }
}

} // namespace

std::optional<QVariant> read(const QByteArray& data, QString* errorDescription)
{
    QXmlStreamReader xml(data);
    std::optional<QVariant> result;
    // Only the first element inside <plist> is read; whatever follows it is not examined.
    if (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("plist")) {
            if (xml.readNextStartElement())
                result = readValue(xml, 0);
            else if (!xml.hasError())
                xml.raiseError(QStringLiteral("empty <plist>"));
        } else {
            xml.raiseError(QStringLiteral("not a property list"));
        }
    } else if (!xml.hasError()) {
        xml.raiseError(QStringLiteral("no root element"));
    }
    // An error from any depth reaches here, and any partial result is discarded.
    if (xml.hasError()) {
        if (errorDescription)
            *errorDescription = xml.errorString();
        return std::nullopt;
    }
    return result;
}

QByteArray write(const QVariant& value)
{
    // A value that is too deep yields empty bytes, the same result as a writer error, so callers
    // treat an empty array as failure.
    if (nestingDepth(value) > maximumNestingDepth)
        return {};
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab per level
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, value, 0);
    // Resets the indent before closing <plist>, since writeValue leaves it set for the last depth
    // it wrote.
    xml.setAutoFormattingIndent(-1);
    xml.writeEndElement();
    xml.writeEndDocument();
    // Text that XML cannot carry (a lone surrogate half) stops the writer midway.
    if (xml.hasError())
        return {};
    return out;
}

QVariant normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Narrower integers become qlonglong, which is what read returns for an <integer> in
        // range.
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QDateTime:
        return QVariant(value.toDateTime().toUTC());
    // Lists and maps are rebuilt element by element, so nested values are converted too, and
    // hashes come out as QVariantMap.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList())
            list.append(normalized(element));
        return list;
    }
    case QMetaType::QVariantHash:
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), normalized(it.value()));
        return map;
    }
    default:
        return value;
    }
}

} // namespace PropertyListSerialization
