#pragma once

#include "OrriloPlatform/Files/FileDurability.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Replaces a file's contents atomically: the bytes go to a new temporary file in the same folder,
// which is then renamed over the target, so readers see the old or the new contents, never a mix.
// A symbolic link at the target keeps pointing at the file it names, which receives the bytes,
// unless a link on the way belongs to another user and lies in a folder others can write: that
// write is refused and logged, the link and its file left alone. A target that is not a regular
// file, or that the user may not write, is refused. A failure leaves
// the target as it was and no temporary file behind.
namespace AtomicFile {

struct Options
{
    FileDurability durability = FileDurability::cached;
    // The written file's permissions; none keeps those of the file replaced, and gives a new file
    // the default (0666 less the umask).
    std::optional<unsigned> mode;
    // Names the temporary file for the target (after a link is resolved); none takes a hidden
    // unique name beside it.
    std::function<QString(const QString& target)> temporaryPathFor;
};

bool write(const QString& path, const QByteArray& contents, const Options& options = {},
           QString* errorDescription = nullptr);

} // namespace AtomicFile
