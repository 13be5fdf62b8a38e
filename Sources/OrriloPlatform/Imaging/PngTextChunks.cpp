/*
 * Walks a PNG's chunks from just after the signature, collecting keyword and text pairs from tEXt
 * chunks and uncompressed iTXt chunks. read() stops at the first image-data or end chunk, at a
 * short read or failed skip, or when the next chunk would go past byteLimit. A later entry with
 * the same keyword replaces an earlier one.
 */
#include "OrriloPlatform/Imaging/PngTextChunks.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QFile>
#include <QtEndian>

namespace PngTextChunks {
namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 signatureSize = 8;

// tEXt: keyword, zero byte, Latin-1 text.
void addText(const QByteArray& data, QHash<QString, QString>& entries)
{
    const qsizetype separator = data.indexOf('\0');
    // No zero byte (-1) or an empty keyword (0) gives no entry.
    if (separator <= 0)
        return;
    entries.insert(QString::fromLatin1(data.left(separator)), QString::fromLatin1(data.mid(separator + 1)));
}

// iTXt: keyword, zero, compression flag, method, language tag, zero, translated keyword, zero,
// UTF-8 text. Compressed entries are skipped.
void addInternationalText(const QByteArray& data, QHash<QString, QString>& entries)
{
    const qsizetype keywordEnd = data.indexOf('\0');
    // The two bytes after the keyword's zero are the compression flag, which must be 0, and the
    // method; the language tag starts after them.
    if (keywordEnd <= 0 || keywordEnd + 2 >= data.size() || data[keywordEnd + 1] != 0)
        return;
    const qsizetype languageEnd = data.indexOf('\0', keywordEnd + 3);
    if (languageEnd < 0)
        return;
    const qsizetype translatedEnd = data.indexOf('\0', languageEnd + 1);
    if (translatedEnd < 0)
        return;
    entries.insert(QString::fromLatin1(data.left(keywordEnd)), QString::fromUtf8(data.mid(translatedEnd + 1)));
}

} // namespace

QHash<QString, QString> read(const QString& path, qint64 byteLimit)
{
    QHash<QString, QString> entries;
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file || file->read(signatureSize) != QByteArray(signature, signatureSize))
        return entries;
    qint64 consumed = signatureSize;
    while (consumed + 8 <= byteLimit) {
        const QByteArray header = file->read(8);
        if (header.size() != 8)
            break;
        // Bytes 0 to 3 hold the big-endian data length, and bytes 4 to 7 the chunk type.
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "IDAT" || type == "IEND")
            break;
        // The data and its checksum must fit in what is left to read.
        if (qint64(length) + 4 > byteLimit - consumed - 8)
            break;
        consumed += 8 + qint64(length) + 4;
        if (type == "tEXt" || type == "iTXt") {
            const QByteArray data = file->read(length);
            if (data.size() != qsizetype(length))
                break;
            if (type == "tEXt")
                addText(data, entries);
            else
                addInternationalText(data, entries);
            file->skip(4);
        } else if (file->skip(qint64(length) + 4) != qint64(length) + 4) {
            break;
        }
    }
    return entries;
}

} // namespace PngTextChunks
