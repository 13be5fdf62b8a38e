#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One screenshot of the library. Entries are the same entry when their ids are equal; lookups by
// file compare fileURL. Its decoded thumbnail is not part of it: the library keeps pictures only for
// the items on screen (ThumbnailCache).
struct ScreenshotItem
{
    QUuid id;
    // Absolute path of the file.
    QString fileURL;
    QDateTime createdAt;
    qint64 fileSize = 0;
    bool isPinned = false;
    std::optional<quint32> sourceDisplayID;
};
