#include "Editor/Document/ScreenshotWriteCheck.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QByteArray> linkTarget(const QByteArray& path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        return std::nullopt;
    target.truncate(length);
    return target;
}

} // namespace

ScreenshotWriteCheck ScreenshotWriteCheck::recordedAt(const QString& path)
{
    ScreenshotWriteCheck check;
    check.m_linkTarget = linkTarget(QFile::encodeName(path));
    return check;
}

std::optional<QString> ScreenshotWriteCheck::refusal(const QString& path) const
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat entry
    {};
    if (::lstat(encoded.constData(), &entry) != 0)
        return errno == ENOENT ? std::nullopt : std::optional<QString>(qt_error_string(errno));
    if (S_ISLNK(entry.st_mode)) {
        if (!m_linkTarget)
            return QStringLiteral("the file was replaced by a symbolic link");
        if (linkTarget(encoded) != m_linkTarget)
            return QStringLiteral("the symbolic link points to another file now");
        struct stat target
        {};
        if (::stat(encoded.constData(), &target) != 0)
            return qt_error_string(errno);
        if (!S_ISREG(target.st_mode))
            return QStringLiteral("Not a regular file");
        return std::nullopt;
    }
    if (!S_ISREG(entry.st_mode))
        return QStringLiteral("Not a regular file");
    return std::nullopt;
}
