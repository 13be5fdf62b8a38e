/*
 * Reads a file whole and returns none if opening or reading fails. Content equal to the last bytes
 * comes back as the stored array, so equal reads share it.
 */
#include "UI/Editor/Document/ScreenshotFileBytes.h"

#include <QFile>

std::optional<QByteArray> ScreenshotFileBytes::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes == m_last)
        return m_last;
    m_last = bytes;
    return bytes;
}
