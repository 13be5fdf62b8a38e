/*
 * Wraps readlink and symlink, passing the target bytes through unchanged in both directions.
 */
#include "OrriloPlatform/Files/SymbolicLink.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFile>

#include <climits>
#include <unistd.h>

namespace SymbolicLink {

std::optional<QByteArray> target(const QString& path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    // readlink adds no terminating zero, so the returned length alone marks the target's end. It
    // fails for a path that is not a link.
    const ssize_t length = ::readlink(PathEncoding::encode(path).constData(), target.data(), size_t(target.size()));
    // A target that fills the buffer may have been cut short.
    if (length < 0 || length >= target.size())
        return std::nullopt;
    target.truncate(length);
    return target;
}

bool create(const QByteArray& target, const QString& path)
{
    return ::symlink(target.constData(), PathEncoding::encode(path).constData()) == 0;
}

} // namespace SymbolicLink
