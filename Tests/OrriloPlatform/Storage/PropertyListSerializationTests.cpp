/*
 * Round-trips every supported value type through write and read and checks that each type is kept,
 * and reads files in the layout other tools produce. It checks that read refuses malformed input,
 * nesting beyond maximumNestingDepth, integers beyond 64 unsigned bits and text that has no UTF-8
 * form, with a non-empty error where one is asked for. It also checks that deeply nested values
 * written back grow only linearly in size while shallow ones keep one tab per level.
 */
#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(PropertyListSerialization, RoundTripKeepsEveryType)
{
    const QVariantMap original{
        {QStringLiteral("bool"), true},
        {QStringLiteral("integer"), qlonglong(-42)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("text"), QStringLiteral("a <b> & \"c\" \u00e9")},
        {QStringLiteral("data"), QByteArray("\x00\x01\xfe", 3)},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 14), QTime(18, 41, 55), Qt::UTC)},
        {QStringLiteral("array"), QVariantList{qlonglong(1), QStringLiteral("two")}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("nested"), false}}},
    };
    // Equal maps alone do not prove the types survived, so the typeId checks below pin down that
    // each value came back as the same type.
    const auto back = PropertyListSerialization::read(PropertyListSerialization::write(original));
    ASSERT_TRUE(back.has_value());
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map, original);
    EXPECT_EQ(map.value(QStringLiteral("integer")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("real")).typeId(), QMetaType::Double);
    EXPECT_EQ(map.value(QStringLiteral("bool")).typeId(), QMetaType::Bool);
    EXPECT_EQ(map.value(QStringLiteral("data")).typeId(), QMetaType::QByteArray);
}

TEST(PropertyListSerialization, ReadsWhatOtherToolsWrite)
{
    // The layout Python's plistlib writes, with an integer and a string that look alike.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>n</key>\n\t<integer>10</integer>\n"
                           "\t<key>s</key>\n\t<string>10</string>\n"
                           "\t<key>d</key>\n\t<data>\n\tAAEC\n\t</data>\n"
                           "</dict>\n</plist>\n";
    const auto value = PropertyListSerialization::read(xml);
    ASSERT_TRUE(value.has_value());
    const QVariantMap map = value->toMap();
    // The same text "10" must read as LongLong under <integer> and as QString under <string>, so
    // the type comes from the tag, not the content.
    EXPECT_EQ(map.value(QStringLiteral("n")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("s")).typeId(), QMetaType::QString);
    // The <data> contents are spread over lines with tabs around them, and that whitespace must be
    // skipped when decoding.
    EXPECT_EQ(map.value(QStringLiteral("d")).toByteArray(), QByteArray("\x00\x01\x02", 3));
}

TEST(PropertyListSerialization, RejectsMalformedInput)
{
    // Each input fails differently: empty, not XML, a key with no value, a value with no key, an
    // integer that is not a number, the wrong root element, and a document whose tags are never
    // closed.
    const QList<QByteArray> inputs{
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>twelve</integer></plist>",
        "<html></html>",
        "<plist><dict><key>a</key><true/>",
    };
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        QString error;
        EXPECT_FALSE(PropertyListSerialization::read(input, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

QByteArray nestedArrays(int depth)
{
    // depth opening <array> tags followed by as many closing tags give exactly depth levels inside
    // <plist>.
    return "<plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth)
           + "</plist>";
}

QVariant nestedValue(int depth)
{
    QVariant value = QStringLiteral("leaf");
    // Even levels wrap the value in a one-entry map and odd levels in a one-element list; for
    // depth 3 the levels run 0, 1, 2 and give map{k: list[map{k: "leaf"}]}.
    for (int level = 0; level < depth; ++level)
        value = (level % 2) ? QVariant(QVariantList{value}) : QVariant(QVariantMap{{QStringLiteral("k"), value}});
    return value;
}

} // namespace

TEST(PropertyListSerialization, RefusesNestingDeeperThanAnyRealFile)
{
    // 40,000 levels used to overflow the stack.
    QString error;
    EXPECT_FALSE(PropertyListSerialization::read(nestedArrays(40000), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("nested")));
    // The limit is exact: maximumNestingDepth levels are read, one more is refused, and write
    // refuses a value one level too deep by returning an empty array.
    EXPECT_FALSE(
        PropertyListSerialization::read(nestedArrays(PropertyListSerialization::maximumNestingDepth + 1)).has_value());
    EXPECT_TRUE(
        PropertyListSerialization::read(nestedArrays(PropertyListSerialization::maximumNestingDepth)).has_value());
    EXPECT_TRUE(
        PropertyListSerialization::write(nestedValue(PropertyListSerialization::maximumNestingDepth + 1)).isEmpty());
}

TEST(PropertyListSerialization, DeepValuesDoNotBalloonWhenWrittenBack)
{
    const QVariant deep = nestedValue(PropertyListSerialization::maximumNestingDepth);
    // With one more tab per level, the indentation at maximumNestingDepth would grow
    // quadratically, so the bound of 64 bytes per level below only holds if indentation stops
    // growing.
    const QByteArray written = PropertyListSerialization::write(deep);
    ASSERT_FALSE(written.isEmpty());
    // A level costs its tags and a bounded indentation, not one more tab on every line below it.
    EXPECT_LT(written.size(), 64 * PropertyListSerialization::maximumNestingDepth);
    const auto back = PropertyListSerialization::read(written);
    ASSERT_TRUE(back.has_value());
    // The test expects read to give back what normalized makes of deep, not deep itself.
    EXPECT_EQ(*back, PropertyListSerialization::normalized(deep));
    // Shallow files keep the usual layout: one tab per level.
    EXPECT_TRUE(PropertyListSerialization::write(QVariantMap{{QStringLiteral("a"), QVariantList{true}}})
                    .contains("\n\t\t\t<true/>"));
}

TEST(PropertyListSerialization, ReadsUnsignedSixtyFourBitIntegers)
{
    const auto value = PropertyListSerialization::read("<plist><integer>18446744073709551615</integer></plist>");
    ASSERT_TRUE(value.has_value());
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value; the next input, 10^20,
    // exceeds it and must be refused.
    EXPECT_EQ(value->toULongLong(), 18446744073709551615ull);
    EXPECT_FALSE(PropertyListSerialization::read("<plist><integer>100000000000000000000</integer></plist>"));
}

TEST(PropertyListSerialization, TextThatXmlCannotCarryIsNeitherReadNorWritten)
{
    // UTF-7 turns these characters into a lone surrogate half, which a UTF-8 file cannot hold.
    const QByteArray utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>k</key><string>+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++"
                            "+++++++extraSmall &amp; more</string></dict></plist>";
    EXPECT_FALSE(PropertyListSerialization::read(utf7).has_value());
    const QByteArray utf7Key = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++"
                               "extraSmall &amp; more</key><true/></dict></plist>";
    EXPECT_FALSE(PropertyListSerialization::read(utf7Key).has_value());

    // 0xDADA is a high surrogate with no low half after it, so the string has no UTF-8 form and
    // write must return an empty array.
    const QString loneHalf = QStringLiteral("a") + QChar(0xDADA) + QStringLiteral("b");
    EXPECT_TRUE(PropertyListSerialization::write(QVariantMap{{QStringLiteral("k"), loneHalf}}).isEmpty());
    EXPECT_FALSE(
        PropertyListSerialization::write(QVariantMap{{QStringLiteral("k"), QStringLiteral("fine \u00e9")}}).isEmpty());
}
