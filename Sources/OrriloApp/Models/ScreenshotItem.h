#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUuid>
#include <optional>

// One screenshot of the library. Entries are the same entry when their ids are equal; lookups by
// file compare fileURL.
struct ScreenshotItem
{
    QUuid id;
    // Absolute path of the file.
    QString fileURL;
    QDateTime createdAt;
    qint64 fileSize = 0;
    bool isPinned = false;
    // 280 x 220; none until rendered, and for good when the file does not read as an image.
    std::optional<QImage> thumbnail;
    std::optional<quint32> sourceDisplayID;
};
