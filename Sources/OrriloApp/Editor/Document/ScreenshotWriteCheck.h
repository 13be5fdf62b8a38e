#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// What the screenshot's path was when the editor opened it: the file itself, or a symbolic link
// with a given target. The editor writes the screenshot only while the path is still that: never
// through a link put in the file's place since, or one that points elsewhere now, and never into
// anything that is not a regular file. Reads no file, only the path's own entry.
class ScreenshotWriteCheck
{
public:
    static ScreenshotWriteCheck recordedAt(const QString& path);

    // Why the screenshot at `path` must not be written now; none when it may be. Nothing at the path
    // may be written (the write creates the file).
    std::optional<QString> refusal(const QString& path) const;

private:
    // The link's target as the editor found it; none when the path was no link.
    std::optional<QByteArray> m_linkTarget;
};
