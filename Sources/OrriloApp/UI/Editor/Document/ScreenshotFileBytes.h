#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads the screenshot's whole content for undo snapshots. Content equal to what was last read or
// written comes back as that same shared byte array, so a history of unchanged files holds one
// copy of the bytes however long it grows.
class ScreenshotFileBytes
{
public:
    // None when the file cannot be read.
    std::optional<QByteArray> read(const QString& path);
    // Bytes just written into the file.
    void remember(const QByteArray& bytes) { m_last = bytes; }

private:
    QByteArray m_last;
};
