/*
 * Records whether the screenshot path was a symbolic link, and its target. Before each write,
 * refusal() compares the path's current entry against that record.
 */
#include "Editor/Document/ScreenshotWriteCheck.h"

#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/SymbolicLink.h"

ScreenshotWriteCheck ScreenshotWriteCheck::recordedAt(const QString& path)
{
    ScreenshotWriteCheck check;
    check.m_linkTarget = SymbolicLink::target(path);
    return check;
}

std::optional<QString> ScreenshotWriteCheck::refusal(const QString& path) const
{
    bool missing = false;
    QString error;
    const std::optional<FileEntry> entry = FileEntry::itself(path, &missing, &error);
    // A missing path is allowed because the write creates the file; any other lookup error becomes
    // the refusal.
    if (!entry)
        return missing ? std::nullopt : std::optional<QString>(error);
    if (entry->isSymbolicLink()) {
        // The path was a plain file when it was recorded, so a link there now means something
        // replaced it.
        if (!m_linkTarget)
            return QStringLiteral("the file was replaced by a symbolic link");
        if (SymbolicLink::target(path) != m_linkTarget)
            return QStringLiteral("the symbolic link points to another file now");
        // The target is followed only once the link's text matches, to confirm that it ends at a
        // regular file.
        const std::optional<FileEntry> target = FileEntry::followed(path, nullptr, &error);
        if (!target)
            return error;
        if (!target->isRegularFile())
            return QStringLiteral("Not a regular file");
        return std::nullopt;
    }
    if (!entry->isRegularFile())
        return QStringLiteral("Not a regular file");
    return std::nullopt;
}
