#include "OrriloPlatform/Storage/DconfDatabase.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QStandardPaths>
#include <QtEndian>

namespace {

constexpr quint32 noParent = 0xffffffffu;
constexpr qsizetype headerSize = 24;
constexpr qsizetype itemSize = 24;
// Deeper than any real path; stops a parent cycle in a damaged file.
constexpr int maximumDepth = 64;

struct Item
{
    quint32 parent = noParent;
    quint32 keyStart = 0;
    quint16 keySize = 0;
    char type = 0;
    quint32 valueStart = 0;
    quint32 valueEnd = 0;
};

quint32 word(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

bool isRange(const QByteArray& bytes, quint64 start, quint64 end)
{
    return start <= end && end <= quint64(bytes.size());
}

// The width of a serialized container's framing offsets, by the container's size.
int offsetSize(qsizetype containerSize)
{
    if (containerSize > 0xffff)
        return 4;
    if (containerSize > 0xff)
        return 2;
    return 1;
}

quint64 readOffset(const QByteArray& data, qsizetype position, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[position + i]);
    return value;
}

std::optional<QString> decodeString(const QByteArray& data)
{
    if (data.isEmpty() || data.back() != '\0')
        return std::nullopt;
    return QString::fromUtf8(data.constData(), data.size() - 1);
}

std::optional<QStringList> decodeStringArray(const QByteArray& data)
{
    if (data.isEmpty())
        return QStringList();
    const int width = offsetSize(data.size());
    if (data.size() < width)
        return std::nullopt;
    const quint64 tableStart = readOffset(data, data.size() - width, width);
    if (tableStart > quint64(data.size()) || (quint64(data.size()) - tableStart) % quint64(width) != 0)
        return std::nullopt;
    const qsizetype count = qsizetype((quint64(data.size()) - tableStart) / quint64(width));
    QStringList strings;
    quint64 start = 0;
    for (qsizetype index = 0; index < count; ++index) {
        const quint64 end = readOffset(data, qsizetype(tableStart) + index * width, width);
        if (end < start || end > tableStart)
            return std::nullopt;
        const auto text = decodeString(data.mid(qsizetype(start), qsizetype(end - start)));
        if (!text)
            return std::nullopt;
        strings.append(*text);
        start = end;
    }
    return strings;
}

} // namespace

std::optional<DconfDatabase> DconfDatabase::parse(const QByteArray& contents)
{
    if (contents.size() < headerSize || !contents.startsWith("GVariant"))
        return std::nullopt;
    const quint32 rootStart = word(contents, 16);
    const quint32 rootEnd = word(contents, 20);
    if (!isRange(contents, rootStart, rootEnd) || rootEnd - rootStart < 8)
        return std::nullopt;
    // The table: its bloom filter and buckets (skipped: every item is read), then the items.
    const quint32 bloomWords = word(contents, rootStart) & ((1u << 27) - 1);
    const quint32 buckets = word(contents, rootStart + 4);
    const quint64 itemsStart = quint64(rootStart) + 8 + 4 * (quint64(bloomWords) + buckets);
    if (itemsStart > rootEnd || (rootEnd - itemsStart) % itemSize != 0)
        return std::nullopt;
    QList<Item> items;
    for (quint64 offset = itemsStart; offset < rootEnd; offset += itemSize) {
        const qsizetype at = qsizetype(offset);
        Item item;
        item.parent = word(contents, at + 4);
        item.keyStart = word(contents, at + 8);
        item.keySize = qFromLittleEndian<quint16>(contents.constData() + at + 12);
        item.type = contents[at + 14];
        item.valueStart = word(contents, at + 16);
        item.valueEnd = word(contents, at + 20);
        if (!isRange(contents, item.keyStart, quint64(item.keyStart) + item.keySize))
            return std::nullopt;
        items.append(item);
    }

    DconfDatabase database;
    for (const Item& item : std::as_const(items)) {
        if (item.type != 'v' || !isRange(contents, item.valueStart, item.valueEnd))
            continue;
        // A key is stored as the last part of its path; its parents hold the rest.
        QByteArray key = contents.mid(item.keyStart, item.keySize);
        quint32 parent = item.parent;
        int depth = 0;
        while (parent != noParent) {
            if (parent >= quint32(items.size()) || ++depth > maximumDepth)
                return std::nullopt;
            const Item& ancestor = items[parent];
            key.prepend(contents.mid(ancestor.keyStart, ancestor.keySize));
            parent = ancestor.parent;
        }
        // A variant: the value's bytes, a zero byte, then its type string.
        const QByteArray variant = contents.mid(item.valueStart, item.valueEnd - item.valueStart);
        const qsizetype separator = variant.lastIndexOf('\0');
        if (separator < 0)
            continue;
        database.m_values.insert(QString::fromUtf8(key), Value{variant.mid(separator + 1), variant.left(separator)});
    }
    return database;
}

std::optional<DconfDatabase> DconfDatabase::read(const QString& path)
{
    const RegularFile::ReadResult result = RegularFile::read(path, maximumSize);
    if (!result)
        return std::nullopt;
    return parse(*result.contents);
}

QString DconfDatabase::userDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dconf/user");
}

std::optional<QString> DconfDatabase::string(const QString& key) const
{
    const auto value = m_values.constFind(key);
    if (value == m_values.cend() || value->type != "s")
        return std::nullopt;
    return decodeString(value->data);
}

std::optional<QStringList> DconfDatabase::stringList(const QString& key) const
{
    const auto value = m_values.constFind(key);
    if (value == m_values.cend() || value->type != "as")
        return std::nullopt;
    return decodeStringArray(value->data);
}
