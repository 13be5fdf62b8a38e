/*
 * Reads the file within maximumSize and, when the content equals the last bytes read or
 * remembered, hands back that shared array instead of the new one.
 */
#include "Editor/Document/ScreenshotFileBytes.h"

#include "OrriloPlatform/Files/RegularFile.h"

std::optional<QByteArray> ScreenshotFileBytes::read(const QString& path, QString* errorDescription)
{
    RegularFile::ReadResult result = RegularFile::read(path, maximumSize);
    if (!result) {
        if (errorDescription)
            *errorDescription = result.errorDescription;
        return std::nullopt;
    }
    // Equal content returns m_last, so the freshly read copy is dropped and callers keep sharing
    // one buffer.
    if (*result.contents == m_last)
        return m_last;
    m_last = *result.contents;
    return m_last;
}
