#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A persistent reference to a folder: a small versioned blob with the folder's path and the
// identity (device and inode) it had when the bookmark was made.
class Bookmark
{
public:
    struct Resolution
    {
        QString path;
        // The path now names another file-system object than the one bookmarked.
        bool isStale = false;
    };

    static std::optional<QByteArray> create(const QString& path, QString* errorDescription);
    static std::optional<Resolution> resolve(const QByteArray& data, QString* errorDescription);

    // Access needs no grant here; kept so callers read as on every platform.
    static bool startAccessing(const QString&) { return true; }
    static void stopAccessing(const QString&) {}
};
