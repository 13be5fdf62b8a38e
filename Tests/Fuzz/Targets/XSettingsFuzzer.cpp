// The XSETTINGS reader on any bytes: it never crashes or reads out of bounds, and what it reads
// is bounded by the input (every record takes at least twelve bytes of it).

#include "OrriloPlatform/Desktop/XSettingsFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<XSettingsFormat::Settings> settings = XSettingsFormat::parse(input);
    if (!settings)
        return 0;
    if (size < 12 || qsizetype(settings->values.size()) > (qsizetype(size) - 12) / 12)
        std::abort();
    for (auto value = settings->values.cbegin(); value != settings->values.cend(); ++value) {
        if (value.key().isEmpty() || value.key().size() > qsizetype(size))
            std::abort();
        if (const QString* text = std::get_if<QString>(&value.value()); text && text->size() > qsizetype(size))
            std::abort();
    }
    return 0;
}
