#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The folder that holds the screenshots, as the resolver found it.
struct ScreenshotFolder
{
    QString path;
    // Set when the folder is another one than before because settings (a screenshot tool's, or
    // the user's folders) changed: when that change was made. What was saved there since then
    // came with the change.
    std::optional<QDateTime> settingsChangedAt;

    // A plain folder, named by no change of settings.
    ScreenshotFolder(QString folderPath, std::optional<QDateTime> changedAt = std::nullopt)
        : path(std::move(folderPath)), settingsChangedAt(std::move(changedAt))
    {
    }
};
