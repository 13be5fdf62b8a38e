/*
 * Reads string and string-array settings from a dconf database file, the GVariant hash table found
 * in the user's dconf folder. parse() checks the header and the root table's bounds, copies every
 * item's fields, and works out each item's full key length by following parent links. value()
 * scans the items from last to first, matches a key by comparing each part of its parent chain
 * against the end of the wanted key, and splits the matching variant into data and type. string()
 * and stringList() then decode the data only when the type is "s" or "as".
 */
#include "OrriloPlatform/Storage/DconfDatabase.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QStandardPaths>
#include <QtEndian>

#include <cstring>

namespace {

// A parent field holding this value marks an item with no parent, the first part of a key.
constexpr quint32 noParent = 0xffffffffu;
constexpr qsizetype headerSize = 24;
constexpr qsizetype itemSize = 24;
// Parents above one key: deeper than any real path; stops a parent cycle in a damaged file.
constexpr int maximumDepth = 64;

// Callers check the range first: the header size for the fixed offsets and isRange for the items.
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
    // For example, a 300-byte container uses 2-byte offsets, and one of 70000 bytes uses 4-byte
    // offsets.
    if (containerSize > 0xffff)
        return 4;
    if (containerSize > 0xff)
        return 2;
    return 1;
}

quint64 readOffset(const QByteArray& data, qsizetype position, int size)
{
    quint64 value = 0;
    // Little-endian at any width: the bytes 0x2c 0x01 read as 0x012c, which is 300.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[position + i]);
    return value;
}

std::optional<QString> decodeString(const QByteArray& data)
{
    // The last byte must be the terminating null, which is then dropped from the text.
    if (data.isEmpty() || data.back() != '\0')
        return std::nullopt;
    return QString::fromUtf8(data.constData(), data.size() - 1);
}

std::optional<QStringList> decodeStringArray(const QByteArray& data)
{
    // An empty container is an array with no strings.
    if (data.isEmpty())
        return QStringList();
    const int width = offsetSize(data.size());
    if (data.size() < width)
        return std::nullopt;
    // The last offset is the end of the last string, which is also where the offset table starts.
    // The table's length must be a whole number of offsets.
    const quint64 tableStart = readOffset(data, data.size() - width, width);
    if (tableStart > quint64(data.size()) || (quint64(data.size()) - tableStart) % quint64(width) != 0)
        return std::nullopt;
    const qsizetype count = qsizetype((quint64(data.size()) - tableStart) / quint64(width));
    QStringList strings;
    quint64 start = 0;
    for (qsizetype index = 0; index < count; ++index) {
        const quint64 end = readOffset(data, qsizetype(tableStart) + index * width, width);
        // Each end must not go back and must stay before the table. For example, "a\0bc\0"
        // followed by the offsets 2 and 5 (width 1) decodes to "a" and "bc".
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
    // The root table needs at least its two header words: the bloom filter size and the bucket
    // count.
    if (!isRange(contents, rootStart, rootEnd) || rootEnd - rootStart < 8)
        return std::nullopt;
    // The table: its bloom filter and buckets (skipped: every item is read), then the items.
    const quint32 bloomWords = word(contents, rootStart) & ((1u << 27) - 1);
    const quint32 buckets = word(contents, rootStart + 4);
    // For example, rootStart 100 with 2 bloom words and 3 buckets puts the items at 100 + 8 + 20 =
    // 128.
    const quint64 itemsStart = quint64(rootStart) + 8 + 4 * (quint64(bloomWords) + buckets);
    if (itemsStart > rootEnd || (rootEnd - itemsStart) % itemSize != 0)
        return std::nullopt;

    DconfDatabase database;
    database.m_contents = contents;
    QList<Item>& items = database.m_items;
    items.reserve(qsizetype((rootEnd - itemsStart) / itemSize));
    // Each 24-byte item holds, at offset 4, the parent; at 8, the key start; at 12, a 16-bit key
    // size; at 14, the type byte; at 16 and 20, the value's start and end. The first four bytes
    // are not read.
    for (quint64 offset = itemsStart; offset < rootEnd; offset += itemSize) {
        const qsizetype at = qsizetype(offset);
        Item item;
        item.parent = word(contents, at + 4);
        item.keyStart = word(contents, at + 8);
        item.keySize = qFromLittleEndian<quint16>(contents.constData() + at + 12);
        item.type = contents[at + 14];
        item.valueStart = word(contents, at + 16);
        item.valueEnd = word(contents, at + 20);
        // Key bytes are checked here once, so hasKey can compare them without further bounds
        // checks. Value bounds are checked when the value is looked up.
        if (!isRange(contents, item.keyStart, quint64(item.keyStart) + item.keySize))
            return std::nullopt;
        items.append(item);
    }

    // Each item's depth and full key length, worked out once from its parent's: an item waits on
    // the stack until its parent is known, so every item is handled once, whatever the chains.
    const qsizetype count = items.size();
    QByteArray depths(count, '\0'); // parents above the item plus one; zero while unknown
    QList<qsizetype> waiting;
    for (qsizetype first = 0; first < count; ++first) {
        waiting.clear();
        for (qsizetype at = first; depths[at] == 0;) {
            waiting.append(at);
            // Following more parents than the limit allows means a chain too deep or a cycle,
            // which rejects the file.
            if (waiting.size() > maximumDepth + 1)
                return std::nullopt;
            const quint32 parent = items[at].parent;
            if (parent == noParent)
                break;
            // A parent index outside the item list rejects the file.
            if (parent >= quint32(count))
                return std::nullopt;
            at = qsizetype(parent);
        }
        while (!waiting.isEmpty()) {
            // Items are taken back from the top of the stack, so each parent is finished before
            // its child. For example, a child of depth 2 gets the key length of its root plus its
            // own key size.
            const qsizetype at = waiting.takeLast();
            Item& item = items[at];
            if (item.parent == noParent) {
                depths[at] = 1;
                item.keyLength = item.keySize;
                continue;
            }
            const int depth = int(depths[qsizetype(item.parent)]) + 1;
            if (depth > maximumDepth + 1)
                return std::nullopt;
            depths[at] = char(depth);
            item.keyLength = items[qsizetype(item.parent)].keyLength + item.keySize;
        }
    }
    return database;
}

std::optional<DconfDatabase> DconfDatabase::read(const QString& path)
{
    // The read is capped at maximumSize, and a file that cannot be read gives no database.
    const RegularFile::ReadResult result = RegularFile::read(path, maximumSize);
    if (!result)
        return std::nullopt;
    return parse(*result.contents);
}

QString DconfDatabase::userDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/dconf/user");
}

bool DconfDatabase::hasKey(const Item& item, const QByteArray& key) const
{
    // From the last part up, each part against its place in the key; the parse bounded the chain.
    qint64 end = key.size();
    for (const Item* at = &item;; at = &m_items[qsizetype(at->parent)]) {
        const qint64 start = end - at->keySize;
        // A part longer than the key still left makes start negative, which is a mismatch.
        if (start < 0 || std::memcmp(m_contents.constData() + at->keyStart, key.constData() + start, at->keySize) != 0)
            return false;
        end = start;
        if (at->parent == noParent)
            return end == 0;
    }
}

std::optional<DconfDatabase::Value> DconfDatabase::value(const QString& key) const
{
    const QByteArray wanted = key.toUtf8();
    // A later item with the same key wins.
    for (qsizetype index = m_items.size() - 1; index >= 0; --index) {
        const Item& item = m_items[index];
        // The cheap checks come first: only items of type 'v' with the right total key length and
        // a valid value range reach the part-by-part comparison.
        if (item.type != 'v' || item.keyLength != wanted.size() || !isRange(m_contents, item.valueStart, item.valueEnd)
            || !hasKey(item, wanted))
            continue;
        // A variant: the value's bytes, a zero byte, then its type string.
        const QByteArray variant = m_contents.mid(item.valueStart, item.valueEnd - item.valueStart);
        // The type string follows the last null byte, so null bytes inside the data do not split
        // it.
        const qsizetype separator = variant.lastIndexOf('\0');
        if (separator < 0)
            continue;
        return Value{variant.mid(separator + 1), variant.left(separator)};
    }
    return std::nullopt;
}

std::optional<QString> DconfDatabase::string(const QString& key) const
{
    const auto found = value(key);
    // Any other type, even one that holds text, is reported as absent.
    if (!found || found->type != "s")
        return std::nullopt;
    return decodeString(found->data);
}

std::optional<QStringList> DconfDatabase::stringList(const QString& key) const
{
    const auto found = value(key);
    if (!found || found->type != "as")
        return std::nullopt;
    return decodeStringArray(found->data);
}
