/*
 * Pins JSONEncoder's output byte for byte. Pretty, sorted output uses two-space indents, " : "
 * between key and value, and a blank line inside an empty object. Strings escape slashes and
 * control characters but keep non-ASCII as raw UTF-8. OrderedMembers keeps insertion order when
 * compact. ISO8601 formats and parses only whole-second UTC timestamps ending in Z.
 */
#include "OrriloPlatform/Runtime/ISO8601.h"
#include "OrriloPlatform/Runtime/JSONEncoder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(JSONEncoder, PrettySortedLayoutMatchesThePlatformWriter)
{
    const QJsonObject object{
        {QStringLiteral("zeta"), 1},
        {QStringLiteral("alpha"),
         QJsonObject{{QStringLiteral("b"), true}, {QStringLiteral("a"), QStringLiteral("/x/y")}}},
        {QStringLiteral("empty"), QJsonObject{}},
        {QStringLiteral("list"), QJsonArray{1.5, QStringLiteral("t")}},
    };
    const QByteArray expected = "{\n"
                                "  \"alpha\" : {\n"
                                "    \"a\" : \"\\/x\\/y\",\n"
                                "    \"b\" : true\n"
                                "  },\n"
                                "  \"empty\" : {\n"
                                "\n"
                                "  },\n"
                                "  \"list\" : [\n"
                                "    1.5,\n"
                                "    \"t\"\n"
                                "  ],\n"
                                "  \"zeta\" : 1\n"
                                "}";
    EXPECT_EQ(JSONEncoder(JSONEncoder::prettyPrinted | JSONEncoder::sortedKeys).encode(object), expected);
}

TEST(JSONEncoder, EscapesStringsAsThePlatformDoes)
{
    const struct
    {
        QString input;
        QByteArray output;
    } cases[] = {
        {QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {QStringLiteral("/tmp/x"), "\"\\/tmp\\/x\""},
        {QStringLiteral("\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\""},
        {QString(QChar(0x01)) + QChar(0x1f), "\"\\u0001\\u001f\""},
        {QStringLiteral("\u00e9\u65e5"), "\"\xc3\xa9\xe6\x97\xa5\""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.input.toStdString());
        EXPECT_EQ(JSONEncoder().encode(QJsonValue(testCase.input)), testCase.output);
    }
}

TEST(JSONEncoder, OrderedMembersKeepTheirOrderWhenCompact)
{
    const JSONEncoder::OrderedMembers members{
        {QStringLiteral("event"), QStringLiteral("app_launched")},
        {QStringLiteral("appVersion"), QStringLiteral("1.0")},
        {QStringLiteral("metadata"), QJsonObject{}},
        {QStringLiteral("count"), 30.0},
    };
    // Members come out in the order given, not sorted, with no spaces, and 30.0 is written as 30.
    EXPECT_EQ(JSONEncoder().encode(members),
              "{\"event\":\"app_launched\",\"appVersion\":\"1.0\",\"metadata\":{},\"count\":30}");
}

TEST(ISO8601, FormatsWholeSecondsInUTCAndParsesTheSameForm)
{
    // QTimeZone(3600) is one hour ahead of UTC, so 19:41:55.789 becomes 18:41:55Z and the
    // milliseconds are dropped.
    const QDateTime local(QDate(2026, 12, 14), QTime(19, 41, 55, 789), QTimeZone(3600));
    EXPECT_EQ(ISO8601::format(local), QStringLiteral("2026-12-14T18:41:55Z"));
    EXPECT_EQ(ISO8601::parse(QStringLiteral("2026-12-14T18:41:55Z")),
              QDateTime(QDate(2026, 12, 14), QTime(18, 41, 55), Qt::UTC));
    EXPECT_FALSE(ISO8601::parse(QStringLiteral("2026-12-14")).has_value());
    EXPECT_FALSE(ISO8601::parse(QStringLiteral("yesterday")).has_value());
}
