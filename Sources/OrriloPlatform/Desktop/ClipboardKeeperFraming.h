#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// What the application hands its clipboard keeper through a pipe as it quits: the clipboard's
// targets and their bytes, framed so that a stream cut short is told from a whole one. A mark and
// the number of targets, then each target's name (32-bit length, little-endian) and bytes (64-bit
// length), and nothing after the last.
namespace ClipboardKeeperFraming {

struct Target
{
    QByteArray name;
    QByteArray bytes;
};

// Names are short atom names; more targets than this are no clipboard's.
constexpr qsizetype longestName = 1024;
constexpr qsizetype mostTargets = 256;

// The stream as the pieces to write in turn: the frames between the targets' own bytes, which are
// shared, not copied.
QList<QByteArray> frames(const QList<Target>& targets);
// The targets of a whole stream; none when it is cut short, carries anything after its last target,
// or is no such stream.
std::optional<QList<Target>> read(const QByteArray& stream);

} // namespace ClipboardKeeperFraming
