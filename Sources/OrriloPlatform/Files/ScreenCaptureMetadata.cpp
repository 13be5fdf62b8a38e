/*
 * Reads and writes one extended attribute through getxattr and setxattr on the encoded path,
 * following links, and maps its text to true, false or absent.
 */
#include "OrriloPlatform/Files/ScreenCaptureMetadata.h"

#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace ScreenCaptureMetadata {
namespace {

constexpr char attributeName[] = "user.kMDItemIsScreenCapture";
// Longer values mean nothing we recognise.
constexpr size_t maximumValueSize = 64;

} // namespace

std::optional<bool> isScreenCapture(const QString& path)
{
    char value[maximumValueSize];
    // A value longer than the 64-byte buffer makes getxattr fail with ERANGE, so it reads as
    // absent, just as a missing attribute does.
    const ssize_t size = ::getxattr(PathEncoding::encode(path).constData(), attributeName, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    // Some tools store the terminating zero too.
    QByteArray text(value, size);
    while (text.endsWith('\0'))
        text.chop(1);
    // Example: the stored bytes "True\0" lose the zero, then are trimmed and lowercased to "true",
    // which gives true.
    text = text.trimmed().toLower();
    if (text == "1" || text == "true")
        return true;
    if (text == "0" || text == "false")
        return false;
    return std::nullopt;
}

bool setScreenCapture(const QString& path, bool isScreenCapture)
{
    const char* value = isScreenCapture ? "1" : "0";
    // Flag 0 creates the attribute or replaces an existing value.
    if (::setxattr(PathEncoding::encode(path).constData(), attributeName, value, std::strlen(value), 0) == 0)
        return true;
    const int error = errno;
    SystemLog::log(QStringLiteral("Failed to set the screen-capture attribute of %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    return false;
}

} // namespace ScreenCaptureMetadata
