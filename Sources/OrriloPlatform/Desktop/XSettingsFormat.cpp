/*
 * Parses an XSETTINGS block through a small cursor that reads 16- and 32-bit cards in the block's
 * byte order, and padded byte strings. The first failed read poisons the cursor, so parse can
 * issue several reads and check their results afterwards. parse reads the header, then exactly the
 * stated number of records, and returns none for any short, malformed or unknown-typed record.
 */
#include "OrriloPlatform/Desktop/XSettingsFormat.h"

namespace {

enum class ByteOrder { leastSignificantFirst, mostSignificantFirst };

// Reads the block front to back; every read fails, and stays failed, once past the end.
class Reader
{
public:
    // Holds a reference to the data, which must outlive the reader, as it does inside parse.
    Reader(const QByteArray& data, ByteOrder order) : m_data(data), m_order(order) {}

    bool failed() const { return m_failed; }

    std::optional<quint8> byte()
    {
        const std::optional<QByteArray> bytes = take(1);
        return bytes ? std::optional<quint8>(quint8(bytes->at(0))) : std::nullopt;
    }

    std::optional<quint16> card16()
    {
        const std::optional<QByteArray> bytes = take(2);
        if (!bytes)
            return std::nullopt;
        const auto b = [&](int i) { return quint16(quint8(bytes->at(i))); };
        // For the bytes 0x34 0x12, LSB-first gives 0x1234 and MSB-first gives 0x3412.
        return m_order == ByteOrder::leastSignificantFirst ? quint16(b(0) | b(1) << 8) : quint16(b(0) << 8 | b(1));
    }

    std::optional<quint32> card32()
    {
        const std::optional<QByteArray> bytes = take(4);
        if (!bytes)
            return std::nullopt;
        const auto b = [&](int i) { return quint32(quint8(bytes->at(i))); };
        return m_order == ByteOrder::leastSignificantFirst ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                                                           : b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    }

    // `length` bytes and the padding that brings them to a multiple of four.
    std::optional<QByteArray> padded(quint32 length)
    {
        std::optional<QByteArray> bytes = take(length);
        // For a 5-byte name, 3 padding bytes follow; the outer % 4 means a length that is already
        // a multiple of four needs none.
        if (bytes && !skip((4 - length % 4) % 4))
            return std::nullopt;
        return bytes;
    }

    bool skip(quint32 length) { return take(length).has_value(); }

private:
    std::optional<QByteArray> take(quint32 length)
    {
        // Compared before any addition: a length near 2^32 must not wrap round.
        if (m_failed || length > quint64(m_data.size() - m_position)) {
            m_failed = true;
            return std::nullopt;
        }
        QByteArray bytes = m_data.mid(m_position, qsizetype(length));
        // The position only ever advances by lengths checked above, so m_data.size() - m_position
        // never goes negative.
        m_position += qsizetype(length);
        return bytes;
    }

    const QByteArray& m_data;
    ByteOrder m_order;
    qsizetype m_position = 0;
    bool m_failed = false;
};

constexpr quint8 integerType = 0;
constexpr quint8 stringType = 1;
constexpr quint8 colorType = 2;

} // namespace

namespace XSettingsFormat {

std::optional<Settings> parse(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > maximumSize)
        return std::nullopt;
    const quint8 orderByte = quint8(data.at(0));
    // The X protocol's LSBFirst and MSBFirst.
    if (orderByte > 1)
        return std::nullopt;
    Reader reader(data, orderByte == 0 ? ByteOrder::leastSignificantFirst : ByteOrder::mostSignificantFirst);
    // Byte 0 is the order and bytes 1 to 3 are unused, so skipping 4 from the start lands on the
    // serial.
    reader.skip(4);
    Settings settings;
    const std::optional<quint32> serial = reader.card32();
    const std::optional<quint32> count = reader.card32();
    if (!serial || !count)
        return std::nullopt;
    settings.serial = *serial;
    // The count is not trusted for anything but the loop: a record that is not there fails it.
    for (quint32 index = 0; index < *count; ++index) {
        // Each record is a type byte, one unused byte, a 16-bit name length, the padded name, and
        // a 32-bit last-change serial before its value.
        const std::optional<quint8> type = reader.byte();
        reader.skip(1);
        const std::optional<quint16> nameLength = reader.card16();
        if (!type || !nameLength || *nameLength == 0)
            return std::nullopt;
        const std::optional<QByteArray> name = reader.padded(*nameLength);
        // lastChange is read only to move past it and is not kept.
        const std::optional<quint32> lastChange = reader.card32();
        if (!name || !lastChange)
            return std::nullopt;
        switch (*type) {
        case integerType: {
            const std::optional<quint32> value = reader.card32();
            if (!value)
                return std::nullopt;
            // The card is taken as signed, so 0xFFFFFFFF becomes -1; a name seen twice keeps the
            // later value, since insert replaces it.
            settings.values.insert(*name, qint32(*value));
            break;
        }
        case stringType: {
            const std::optional<quint32> length = reader.card32();
            // A failed length skips the text read; the reader is poisoned either way.
            const std::optional<QByteArray> text = length ? reader.padded(*length) : std::nullopt;
            if (!text)
                return std::nullopt;
            // fromUtf8 replaces invalid sequences rather than failing.
            settings.values.insert(*name, QString::fromUtf8(*text));
            break;
        }
        case colorType: {
            const std::optional<quint16> red = reader.card16();
            const std::optional<quint16> green = reader.card16();
            const std::optional<quint16> blue = reader.card16();
            const std::optional<quint16> alpha = reader.card16();
            if (!red || !green || !blue || !alpha)
                return std::nullopt;
            settings.values.insert(*name, QColor::fromRgba64(*red, *green, *blue, *alpha));
            break;
        }
        default:
            // A record of an unknown type has a body of unknown length: nothing after it can be read.
            return std::nullopt;
        }
    }
    // Bytes left after the last counted record are ignored.
    return settings;
}

} // namespace XSettingsFormat
