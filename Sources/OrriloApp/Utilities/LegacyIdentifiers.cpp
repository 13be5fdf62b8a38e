/*
 * Keeps the former names as UTF-8 byte arrays, decoded on each accessor's first call into a
 * function-local static, so every later call returns a reference to that same string.
 */
#include "Utilities/LegacyIdentifiers.h"

namespace LegacyIdentifiers {
namespace {

// UTF-8 bytes, decoded once at first use (invalid sequences would be replaced).
constexpr unsigned char previousFolderBytes[] = {0x56, 0x65, 0x6c, 0x6d, 0x6f, 0x72, 0x61};
constexpr unsigned char previousSuiteBytes[] = {0x61, 0x70, 0x70, 0x2e, 0x76, 0x65, 0x6c, 0x6d, 0x6f, 0x72,
                                                0x61, 0x2e, 0x56, 0x65, 0x6c, 0x6d, 0x6f, 0x72, 0x61};

template <size_t N>
QString decode(const unsigned char (&bytes)[N])
{
    // Uses all N bytes; the arrays have no terminating zero, so no byte is dropped.
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(N));
}

} // namespace

const QString& previousAppSupportFolderName()
{
    // A function-local static is initialised once, even with concurrent first calls.
    static const QString name = decode(previousFolderBytes);
    return name;
}

const QString& previousDefaultsSuiteName()
{
    static const QString name = decode(previousSuiteBytes);
    return name;
}

} // namespace LegacyIdentifiers
