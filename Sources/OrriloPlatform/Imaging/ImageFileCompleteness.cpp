#include "OrriloPlatform/Imaging/ImageFileCompleteness.h"

#include "OrriloPlatform/Files/RegularFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace ImageFileCompleteness {
namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 pngSignatureSize = 8;
constexpr char jpegStart[] = "\xff\xd8";
constexpr qint64 jpegStartSize = 2;
// Padding a writer may leave after a JPEG's end marker.
constexpr qint64 jpegTailBytes = 4096;
// A walk of small steps reads this much at once: many small chunks or markers are then walked
// without a read each.
constexpr qint64 blockBytes = 64 * 1024;
// A walk that jumps over a long chunk or segment reads this little where it lands.
constexpr qint64 pageBytes = 4096;

// The file's bytes in blocks, counted against the byte cap.
class BlockReader
{
public:
    BlockReader(QFile& file, qint64 size) : m_file(file), m_size(size) {}

    // The `count` bytes at `offset`; none when the file ends first, or when reading them would
    // pass the byte cap (capped() then tells).
    const uchar* at(qint64 offset, qint64 count)
    {
        const qint64 step = offset - std::exchange(m_lastOffset, offset);
        if (offset >= m_start && offset + count <= m_start + m_block.size())
            return reinterpret_cast<const uchar*>(m_block.constData()) + (offset - m_start);
        if (offset < 0 || count > m_size - offset)
            return nullptr;
        const qint64 wanted = step >= 0 && step < pageBytes ? blockBytes : pageBytes;
        const qint64 length = std::max(count, std::min(wanted, m_size - offset));
        if (m_bytesRead + length > maximumBytes) {
            m_capped = true;
            return nullptr;
        }
        m_block.resize(length);
        const qint64 got = m_file.seek(offset) ? m_file.read(m_block.data(), length) : -1;
        m_bytesRead += std::max<qint64>(got, 0);
        m_block.resize(std::max<qint64>(got, 0));
        m_start = offset;
        // A file cut shorter meanwhile ends here.
        if (got < count)
            return nullptr;
        return reinterpret_cast<const uchar*>(m_block.constData());
    }

    bool capped() const { return m_capped; }
    qint64 bytesRead() const { return m_bytesRead; }

private:
    QFile& m_file;
    const qint64 m_size;
    QByteArray m_block;
    qint64 m_start = 0;
    // Where the walk asked last: a short step from there means many small steps to come.
    qint64 m_lastOffset = 0;
    qint64 m_bytesRead = 0;
    bool m_capped = false;
};

// What a walk that found no more bytes to read means: the file ends early, or the cap stopped it.
Verdict endOfBytes(const BlockReader& reader) { return reader.capped() ? Verdict::undecided : Verdict::unfinished; }

Verdict walkPng(BlockReader& reader, qint64 size, qint64& steps)
{
    qint64 offset = pngSignatureSize;
    for (;;) {
        if (steps >= maximumSteps)
            return Verdict::undecided;
        ++steps;
        const uchar* header = reader.at(offset, 8);
        if (!header)
            return endOfBytes(reader);
        const quint32 length = qFromBigEndian<quint32>(header);
        // Beyond the format's limit: a damaged file, not one being written.
        if (length > 0x7fffffffu)
            return Verdict::whole;
        const bool isEnd = std::memcmp(header + 4, "IEND", 4) == 0;
        offset += 8 + qint64(length) + 4;
        if (offset > size)
            return Verdict::unfinished;
        if (isEnd)
            return Verdict::whole;
    }
}

Verdict walkJpeg(BlockReader& reader, qint64 size, qint64& steps)
{
    // The segments before the start-of-scan marker.
    qint64 offset = jpegStartSize;
    for (;;) {
        if (steps >= maximumSteps)
            return Verdict::undecided;
        ++steps;
        const uchar* marker = reader.at(offset, 2);
        if (!marker)
            return endOfBytes(reader);
        // Headers that make no sense: a damaged file, not one being written.
        if (marker[0] != 0xff)
            return Verdict::whole;
        const uchar code = marker[1];
        if (code == 0xda)
            break;
        if (code == 0xd9)
            return Verdict::whole;
        if (code == 0xff) {
            // Fill byte before a marker.
            offset += 1;
            continue;
        }
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7)) {
            offset += 2;
            continue;
        }
        const uchar* length = reader.at(offset + 2, 2);
        if (!length)
            return endOfBytes(reader);
        offset += 2 + qFromBigEndian<quint16>(length);
    }
    // The end-of-image marker closes the file, perhaps followed by zeros.
    const qint64 tailStart = std::max(offset + 2, size - jpegTailBytes);
    if (tailStart >= size)
        return Verdict::unfinished;
    const uchar* tail = reader.at(tailStart, size - tailStart);
    if (!tail)
        return endOfBytes(reader);
    qint64 end = size - tailStart;
    while (end > 0 && tail[end - 1] == 0)
        --end;
    return end >= 2 && tail[end - 2] == 0xff && tail[end - 1] == 0xd9 ? Verdict::whole : Verdict::unfinished;
}

bool startsWith(const uchar* bytes, qint64 count, const char* signature, qint64 signatureSize)
{
    return count >= signatureSize && std::memcmp(bytes, signature, size_t(signatureSize)) == 0;
}

// Only the start of the signature: the rest is yet to come.
bool isPrefixOf(const uchar* bytes, qint64 count, const char* signature, qint64 signatureSize)
{
    return count > 0 && count < signatureSize && std::memcmp(bytes, signature, size_t(count)) == 0;
}

} // namespace

Check check(const QString& path)
{
    Check result;
    const std::unique_ptr<QFile> file = RegularFile::openForReading(path);
    if (!file)
        return result;
    const qint64 size = file->size();
    BlockReader reader(*file, size);
    const qint64 headSize = std::min(size, pngSignatureSize);
    const uchar* head = reader.at(0, headSize);
    if (head) {
        if (isPrefixOf(head, headSize, pngSignature, pngSignatureSize)
            || isPrefixOf(head, headSize, jpegStart, jpegStartSize))
            result.verdict = Verdict::unfinished;
        else if (startsWith(head, headSize, pngSignature, pngSignatureSize))
            result.verdict = walkPng(reader, size, result.steps);
        else if (startsWith(head, headSize, jpegStart, jpegStartSize))
            result.verdict = walkJpeg(reader, size, result.steps);
    }
    result.bytesRead = reader.bytesRead();
    return result;
}

bool isWhole(const QString& path) { return check(path).verdict != Verdict::unfinished; }

} // namespace ImageFileCompleteness
