/*
 * Checks that ClipboardKeeperFraming::frames and ClipboardKeeperFraming::read round-trip lists of
 * named byte targets. The frames of each case are joined into one stream and read back. Every
 * shortened prefix of that stream, and the stream with one extra byte, must be refused. Streams
 * with a changed first byte, an oversized target count or an empty target name are refused too.
 * The cases run as a parameterised suite, each named after its Case's name.
 */
#include "OrriloPlatform/Desktop/ClipboardKeeperFraming.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using ClipboardKeeperFraming::Target;

QByteArray joined(const QList<QByteArray>& pieces)
{
    QByteArray stream;
    for (const QByteArray& piece : pieces)
        stream += piece;
    return stream;
}

// Deterministic filler: the fixed seed gives the same bytes on each run, written in whole 32-bit
// words, size / 4 of them.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(54);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

struct Case
{
    const char* name;
    QList<Target> targets;
};

// Lets gtest print a case by its name alone instead of dumping its targets, one of which is larger
// than 16 MiB.
void PrintTo(const Case& value, std::ostream* out) { *out << value.name; }

// A picture past what 24 bits of length carry, its file's address, an empty target, binary names'
// neighbours.
const Case cases[] = {
    {"NoTargets", {}},
    {"Small",
     {{"image/png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
      {"text/uri-list", "file:///home/u/Pictures/Screenshot%201.png"},
      {"UTF8_STRING", "/home/u/Pictures/Screenshot 1.png"}}},
    {"EmptyTarget", {{"image/png", "x"}, {"TEXT", {}}}},
    {"Beyond16MB", {{"image/png", noise(16 * 1024 * 1024 + 4099)}, {"text/uri-list", "file:///a.png"}}},
};

class ClipboardKeeperFramingTest : public ::testing::TestWithParam<Case>
{};

} // namespace

TEST_P(ClipboardKeeperFramingTest, AWholeStreamReadsAsTheTargetsWritten)
{
    const std::optional<QList<Target>> read =
        ClipboardKeeperFraming::read(joined(ClipboardKeeperFraming::frames(GetParam().targets)));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), GetParam().targets.size());
    for (qsizetype i = 0; i < read->size(); ++i) {
        EXPECT_EQ(read->at(i).name, GetParam().targets[i].name);
        // Compared with == rather than EXPECT_EQ so that a mismatch reports only the index instead
        // of printing both arrays, which can run past 16 MiB.
        EXPECT_TRUE(read->at(i).bytes == GetParam().targets[i].bytes) << "target " << i;
    }
}

TEST_P(ClipboardKeeperFramingTest, AStreamCutShortOrRunningOnIsRefused)
{
    const QByteArray stream = joined(ClipboardKeeperFraming::frames(GetParam().targets));
    // Every cut within the frames and the small targets' bytes; within a large one's, a few.
    QList<qsizetype> cuts;
    // Every length up to 4096, then steps of 1048583 (4095 → 4096 → 1052679 → …), so a large
    // target's bytes are cut at only a few points.
    for (qsizetype length = 0; length < stream.size(); length += length < 4096 ? 1 : 1024 * 1024 + 7)
        cuts.append(length);
    cuts.append(stream.size() - 1);
    for (const qsizetype length : cuts)
        EXPECT_FALSE(ClipboardKeeperFraming::read(stream.first(length)).has_value()) << "cut at " << length;
    EXPECT_FALSE(ClipboardKeeperFraming::read(stream + '\0').has_value());
}

INSTANTIATE_TEST_SUITE_P(Streams, ClipboardKeeperFramingTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ClipboardKeeperFraming, StreamsOfAnotherKindAreRefused)
{
    const QByteArray whole = joined(ClipboardKeeperFraming::frames({{"image/png", "x"}}));
    QByteArray otherMark = whole;
    otherMark[0] = 'X';
    // A count of targets past any clipboard's, a name of no length.
    QByteArray manyTargets = whole;
    // Overwrites the four bytes after the first newline, where the target count sits, with 100000
    // in little-endian order.
    qToLittleEndian<quint32>(100000, manyTargets.data() + whole.indexOf('\n') + 1);
    QByteArray emptyName = joined(ClipboardKeeperFraming::frames({{"", "x"}}));
    for (const QByteArray& stream : {QByteArray(), otherMark, manyTargets, emptyName})
        EXPECT_FALSE(ClipboardKeeperFraming::read(stream).has_value()) << stream.toHex().toStdString();
}
