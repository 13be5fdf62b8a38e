/*
 * Builds dconf databases for tests in two ways. writeDconfDatabase lets the dconf tool compile a
 * key file. chainedDconfDatabase lays out a GVariant table file by hand: a header, shared byte
 * regions, and then one table of 24-byte items whose parent indexes form chains. The header's
 * root-table bounds are patched in last, once the table's position is known.
 */
#include "DconfFixture.h"

#include "ProgramRun.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

bool writeDconfDatabase(const QString& path, const QByteArray& keyFile)
{
    QTemporaryDir source;
    if (!source.isValid())
        return false;
    // dconf compile reads a directory of key files, so the key file is placed in a temporary one.
    writeFile(source.filePath(QStringLiteral("keys")), keyFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const ProgramRun run = runProgram(QStringLiteral("dconf"), {QStringLiteral("compile"), path, source.path()},
                                      QProcessEnvironment::systemEnvironment());
    // Success needs both a zero exit code and a regular file at the path.
    return run.exitCode == 0 && QFileInfo(path).isFile();
}

namespace {

void appendWord(QByteArray& bytes, quint32 value)
{
    // Each word is written little-endian, lowest byte first.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xff));
}

// Each item is one table entry. Type 'L' is used for parent items and 'v' for value items, whose
// value range is valueStart to valueEnd.
struct DconfItem
{
    quint32 parent;
    quint32 keyStart;
    quint16 keySize;
    char type;
    quint32 valueStart;
    quint32 valueEnd;
};

} // namespace

QByteArray chainedDconfDatabase(qsizetype totalSize, int depth, int partSize, const QByteArray& screenshotFolder)
{
    constexpr quint32 noParent = 0xffffffffu;
    QByteArray bytes("GVariant");
    appendWord(bytes, 0); // version
    appendWord(bytes, 0); // options
    // These two words are header bytes 16 to 23, overwritten at the end.
    appendWord(bytes, 0); // the root table's start and end, filled in below
    appendWord(bytes, 0);

    const auto append = [&bytes](const QByteArray& data) {
        const auto start = quint32(bytes.size());
        bytes.append(data);
        return start;
    };
    // One run of 'a' bytes serves as key text for every chain item and, at shifted offsets, for
    // every leaf.
    const quint32 part = append(QByteArray(partSize, 'a'));
    // A variant: the value's bytes, a zero byte, its type.
    const quint32 leafValue = append(QByteArray("x\0\0s", 4));
    QList<DconfItem> items;
    if (!screenshotFolder.isEmpty()) {
        quint32 parent = noParent;
        // Each path part names the item before it as its parent, so the parts join into
        // /org/gnome/gnome-screenshot/.
        for (const char* name : {"/", "org/", "gnome/", "gnome-screenshot/"}) {
            const QByteArray key(name);
            items.append({parent, append(key), quint16(key.size()), 'L', 0, 0});
            parent = quint32(items.size() - 1);
        }
        const QByteArray key("auto-save-directory");
        const quint32 keyStart = append(key);
        const QByteArray variant = screenshotFolder + QByteArray("\0\0s", 3);
        const quint32 valueStart = append(variant);
        items.append({parent, keyStart, quint16(key.size()), 'v', valueStart, quint32(valueStart + variant.size())});
    }
    for (int level = 0; level < depth; ++level)
        items.append({level == 0 ? noParent : quint32(items.size() - 1), part, quint16(partSize), 'L', 0, 0});
    const auto deepest = quint32(items.size() - 1);

    // Padding places the root table at a four-byte boundary.
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    const auto rootStart = quint32(bytes.size());
    appendWord(bytes, 0); // no bloom filter
    appendWord(bytes, 0); // no hash buckets: a reader that needs them finds nothing
    constexpr qsizetype itemSize = 24;
    // The values' own parts start at different bytes, so that their keys differ.
    const int shift = qMin(partSize / 2, 4096);
    // Leaves are added while the table, with room for one more item, stays within totalSize. With
    // partSize 100, shift is 50, so keys start at part + 0 to part + 50 and are each 50 bytes
    // long.
    for (quint32 leaf = 0; bytes.size() + (items.size() + 1) * itemSize <= totalSize; ++leaf)
        items.append(
            {deepest, part + leaf % quint32(shift + 1), quint16(partSize - shift), 'v', leafValue, leafValue + 4});
    for (const DconfItem& item : std::as_const(items)) {
        appendWord(bytes, 0); // hash
        appendWord(bytes, item.parent);
        appendWord(bytes, item.keyStart);
        // The key size is stored as 16 bits, low byte first, followed by the type and one zero
        // byte. Together with the five words, each item is 24 bytes.
        bytes.append(char(item.keySize & 0xff));
        bytes.append(char(item.keySize >> 8));
        bytes.append(item.type);
        bytes.append('\0');
        appendWord(bytes, item.valueStart);
        appendWord(bytes, item.valueEnd);
    }
    const auto rootEnd = quint32(bytes.size());
    for (int i = 0; i < 4; ++i) {
        // The bounds go into header bytes 16 to 19 and 20 to 23, low byte first.
        bytes[16 + i] = char((rootStart >> (8 * i)) & 0xff);
        bytes[20 + i] = char((rootEnd >> (8 * i)) & 0xff);
    }
    return bytes;
}
