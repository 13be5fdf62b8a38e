/*
 * Builds and parses the keeper's byte stream. frames() lays out the mark, the target count and
 * each target's length-prefixed name and bytes. read() walks the same layout with a Reader that
 * refuses any read past the end. Numbers are written and read little-endian whatever the host's
 * byte order, so both sides agree byte for byte.
 */
#include "OrriloPlatform/Desktop/ClipboardKeeperFraming.h"

#include <QtEndian>

namespace ClipboardKeeperFraming {
namespace {

const QByteArray mark = QByteArrayLiteral("ORRILO-CLIPBOARD-1\n");

// The size written follows the type: 4 bytes for quint32 and 8 for quint64.
template <typename Number>
void append(QByteArray& out, Number value)
{
    const Number little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// Reads from a stream, never past its end.
class Reader
{
public:
    explicit Reader(const QByteArray& stream) : m_stream(stream) {}

    template <typename Number>
    std::optional<Number> number()
    {
        // When fewer bytes are left than the number needs, this gives none and the position does
        // not move.
        if (left() < qsizetype(sizeof(Number)))
            return std::nullopt;
        const Number value = qFromLittleEndian<Number>(m_stream.constData() + m_at);
        m_at += sizeof(Number);
        return value;
    }
    std::optional<QByteArray> bytes(quint64 length)
    {
        // The length is compared as a 64-bit value before any cast, so a claimed length larger
        // than what is left gives none instead of a wrapped size.
        if (length > quint64(left()))
            return std::nullopt;
        const QByteArray value = m_stream.sliced(m_at, qsizetype(length));
        m_at += qsizetype(length);
        return value;
    }
    qsizetype left() const { return m_stream.size() - m_at; }

private:
    // This is a reference, so the stream must outlive the reader.
    const QByteArray& m_stream;
    qsizetype m_at = 0;
};

} // namespace

QList<QByteArray> frames(const QList<Target>& targets)
{
    // The first piece carries the mark, the count and the first target's name header. With two
    // targets the pieces are head1, bytes1, head2, bytes2.
    QByteArray head = mark;
    append<quint32>(head, quint32(targets.size()));
    QList<QByteArray> pieces;
    for (const Target& target : targets) {
        append<quint32>(head, quint32(target.name.size()));
        head += target.name;
        append<quint64>(head, quint64(target.bytes.size()));
        pieces << head << target.bytes;
        head.clear();
    }
    // Only when there are no targets is anything left in head: the mark and a count of 0.
    if (!head.isEmpty())
        pieces << head;
    return pieces;
}

std::optional<QList<Target>> read(const QByteArray& stream)
{
    if (!stream.startsWith(mark))
        return std::nullopt;
    Reader reader(stream);
    // Skips the mark, which startsWith has already checked.
    reader.bytes(quint64(mark.size()));
    const std::optional<quint32> count = reader.number<quint32>();
    if (!count || *count > mostTargets)
        return std::nullopt;
    QList<Target> targets;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint32> nameLength = reader.number<quint32>();
        if (!nameLength || *nameLength == 0 || *nameLength > longestName)
            return std::nullopt;
        std::optional<QByteArray> name = reader.bytes(*nameLength);
        // Each step runs only when the one before it succeeded, so a cut at any point leaves no
        // bytes and the whole read fails.
        const std::optional<quint64> length = name ? reader.number<quint64>() : std::nullopt;
        std::optional<QByteArray> bytes = length ? reader.bytes(*length) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        targets.append({std::move(*name), std::move(*bytes)});
    }
    // Bytes after the last target make the stream invalid.
    if (reader.left() != 0)
        return std::nullopt;
    return targets;
}

} // namespace ClipboardKeeperFraming
