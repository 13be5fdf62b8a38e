// The property-list reader on any bytes: it never crashes, never recurses without bound, and what
// it reads writes back to a bounded size and reads again as the same value.

#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariant> value = PropertyListSerialization::read(input);
    if (!value)
        return 0;
    const QByteArray written = PropertyListSerialization::write(*value);
    if (written.isEmpty())
        std::abort(); // everything read is shallow enough to be written
    // No ballooning: escapes and a bounded indentation per element at most.
    if (written.size() > 8 * qsizetype(size) + 4096)
        std::abort();
    const std::optional<QVariant> again = PropertyListSerialization::read(written);
    if (!again || PropertyListSerialization::write(*again) != written)
        std::abort();
    return 0;
}
