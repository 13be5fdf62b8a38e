/*
 * Checks XSettingsFormat::parse against blocks that Block builds byte by byte, in both byte
 * orders. A block carrying each value type reads back with its serial and values. Every malformed
 * variant, made by cutting or overwriting bytes at known offsets of a good block, yields nothing.
 * Each block is a 12-byte header (byte-order flag, three zero bytes, serial, count) followed by
 * records whose fields are padded to four bytes.
 */
#include "OrriloPlatform/Desktop/XSettingsFormat.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Writes a settings block the way a manager does, in either byte order, with knobs for the flaws
// that malformed blocks carry.
class Block
{
public:
    // The flag picks the order of every 16- and 32-bit field, header included.
    explicit Block(bool mostSignificantFirst) : m_big(mostSignificantFirst) {}

    // Type 0; the value goes out as its two's-complement CARD32, so -1 is written as 0xffffffff.
    Block& integer(const QByteArray& name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        ++m_count;
        return *this;
    }
    // Type 1: a 32-bit length, then the bytes padded to a multiple of four.
    Block& string(const QByteArray& name, const QByteArray& value)
    {
        header(1, name);
        card32(quint32(value.size()));
        padded(value);
        ++m_count;
        return *this;
    }
    // Type 2: four 16-bit channels in red, green, blue, alpha order, eight bytes that need no
    // padding.
    Block& color(const QByteArray& name, quint16 red, quint16 green, quint16 blue, quint16 alpha)
    {
        header(2, name);
        for (const quint16 channel : {red, green, blue, alpha})
            card16(channel);
        ++m_count;
        return *this;
    }

    // A count passed in overrides the number of records written, so a block can claim records it
    // lacks; the serial is always 7.
    QByteArray bytes(std::optional<quint32> count = std::nullopt) const
    {
        QByteArray head;
        head.append(char(m_big ? 1 : 0));
        head.append(3, '\0');
        append(head, 7); // serial
        append(head, count.value_or(m_count));
        return head + m_records;
    }

private:
    // Every record starts with the type, a zero byte and the 16-bit name length, then the padded
    // name and a last-change serial; "Net/ThemeName" takes 4 + 16 + 4 bytes before its value.
    void header(quint8 type, const QByteArray& name)
    {
        m_records.append(char(type));
        m_records.append('\0');
        card16(quint16(name.size()));
        padded(name);
        card32(1); // last-change serial
    }
    void padded(const QByteArray& bytes)
    {
        m_records.append(bytes);
        // The outer modulo turns a pad of 4 into 0: a 13-byte name gets 3 zeros, a 12-byte one
        // none.
        m_records.append((4 - bytes.size() % 4) % 4, '\0');
    }
    void card16(quint16 value)
    {
        char bytes[2];
        if (m_big)
            qToBigEndian(value, bytes);
        else
            qToLittleEndian(value, bytes);
        m_records.append(bytes, 2);
    }
    void card32(quint32 value) { append(m_records, value); }
    // Const and given its target, so the const bytes() can write the header into a separate array
    // without touching the records.
    void append(QByteArray& target, quint32 value) const
    {
        char bytes[4];
        if (m_big)
            qToBigEndian(value, bytes);
        else
            qToLittleEndian(value, bytes);
        target.append(bytes, 4);
    }

    bool m_big;
    quint32 m_count = 0;
    QByteArray m_records;
};

// One record of each type, with a negative integer and a UTF-8 string holding a two-byte
// character.
Block desktop(bool big)
{
    Block block(big);
    block.string("Net/ThemeName", "Adwaita-dark")
        .integer("Gtk/ApplicationPreferDarkTheme", 1)
        .color("Gtk/Background", 0x1111, 0x2222, 0x3333, 0xffff)
        .integer("Xft/DPI", -1)
        .string("Gtk/FontName", "Cantarell \xc3\xa9 11");
    return block;
}

} // namespace

TEST(XSettingsFormat, ReadsEveryTypeInEitherByteOrder)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "most significant byte first" : "least significant byte first");
        const std::optional<XSettingsFormat::Settings> settings = XSettingsFormat::parse(desktop(big).bytes());
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->serial, 7u);
        ASSERT_EQ(settings->values.size(), 5);
        EXPECT_EQ(std::get<QString>(settings->values.value("Net/ThemeName")), QStringLiteral("Adwaita-dark"));
        EXPECT_EQ(std::get<qint32>(settings->values.value("Gtk/ApplicationPreferDarkTheme")), 1);
        EXPECT_EQ(std::get<qint32>(settings->values.value("Xft/DPI")), -1);
        EXPECT_EQ(std::get<QString>(settings->values.value("Gtk/FontName")), QStringLiteral("Cantarell \u00e9 11"));
        const QColor background = std::get<QColor>(settings->values.value("Gtk/Background"));
        EXPECT_EQ(background.rgba64(), QRgba64::fromRgba64(0x1111, 0x2222, 0x3333, 0xffff));
    }
    // An empty block of settings is a block all the same.
    EXPECT_TRUE(XSettingsFormat::parse(Block(false).bytes()));
}

// A block that is cut short, lies about its lengths or its count, or carries a record of an
// unknown type is not read at all; nothing is read past its end.
TEST(XSettingsFormat, MalformedBlocksAreNotRead)
{
    struct Case
    {
        const char* name;
        std::function<QByteArray(bool big)> bytes;
    };
    const QList<Case> cases{
        {"empty", [](bool) { return QByteArray(); }},
        {"header only in part", [](bool big) { return desktop(big).bytes().left(11); }},
        {"unknown byte order", [](bool big) { return QByteArray(1, 'B') + desktop(big).bytes().mid(1); }},
        {"more settings counted than there are", [](bool big) { return desktop(big).bytes(6); }},
        {"a count near 2^32", [](bool big) { return desktop(big).bytes(0xffffffffu); }},
        {"cut inside a name", [](bool big) { return desktop(big).bytes().left(12 + 4 + 5); }},
        {"cut inside a string value",
         [](bool big) { return Block(big).string("Net/ThemeName", "Adwaita-dark").bytes().chopped(5); }},
        {"cut before a string's padding",
         [](bool big) { return Block(big).string("Net/ThemeName", "Arc").bytes().chopped(1); }},
        {"cut inside a colour", [](bool big) { return Block(big).color("C", 1, 2, 3, 4).bytes().chopped(2); }},
        {"string length past the end",
         [](bool big) {
             // Rewriting only the length's least significant byte, wherever the byte order puts
             // it, turns the value's length of 7 into 127.
             QByteArray bytes = Block(big).string("Net/ThemeName", "Adwaita").bytes();
             // The value's length field follows the header (12), the record's head (4), the
             // padded name (16) and the last-change serial (4).
             bytes[36 + (big ? 3 : 0)] = char(0x7f);
             return bytes;
         }},
        {"string length near 2^32",
         [](bool big) {
             QByteArray bytes = Block(big).string("Net/ThemeName", "Adwaita").bytes();
             bytes.replace(36, 4, QByteArray(4, char(0xff)));
             return bytes;
         }},
        {"name length past the end",
         [](bool big) {
             QByteArray bytes = Block(big).integer("Xft/DPI", 96).bytes();
             // Offset 14 is the first record's name length, after the header and the type and zero
             // bytes; 0xffff reads the same in either order.
             bytes.replace(14, 2, QByteArray(2, char(0xff)));
             return bytes;
         }},
        {"empty name",
         [](bool big) {
             QByteArray bytes = Block(big).integer("Xft/DPI", 96).bytes();
             bytes.replace(14, 2, QByteArray(2, '\0'));
             return bytes;
         }},
        {"unknown type",
         [](bool big) {
             QByteArray bytes = desktop(big).bytes();
             // Offset 12 is the first record's type byte; 3 is none of the three types Block
             // writes.
             bytes[12] = char(3);
             return bytes;
         }},
        {"larger than a settings block can be",
         [](bool big) {
             Block block(big);
             // A value of maximumSize bytes alone leaves the block larger than that once the
             // header and record head are added.
             block.string("Huge", QByteArray(XSettingsFormat::maximumSize, 'x'));
             return block.bytes();
         }},
    };
    for (const bool big : {false, true})
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (big ? ", most significant byte first" : ", least significant first"));
            EXPECT_FALSE(XSettingsFormat::parse(row.bytes(big)));
        }
    // Every cut of a good block short of its end fails; the whole reads.
    const QByteArray whole = desktop(false).bytes();
    // Lengths run from 0 to one short of the whole, so every field boundary and every byte inside
    // a field is tried.
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(XSettingsFormat::parse(whole.left(length))) << length;
    EXPECT_TRUE(XSettingsFormat::parse(whole));
}
