/*
 * Makes and reads bookmark blobs: a magic line followed by compact JSON holding a version, the
 * absolute path, and the device and inode that stat reported. resolve() checks the magic, the
 * version and the path, stats the path again, and reports the bookmark as stale when the device or
 * inode now differ.
 */
#include "OrriloPlatform/Storage/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

// The magic is 16 characters; its terminating null byte is never part of the blob.
constexpr char magic[] = "orrilo-bookmark\n";
constexpr int currentVersion = 1;

struct Identity
{
    qulonglong device = 0;
    qulonglong inode = 0;
};

std::optional<Identity> identityOf(const QString& path)
{
    struct stat info
    {};
    // stat follows symbolic links, so the identity is that of the object the path leads to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Identity{qulonglong(info.st_dev), qulonglong(info.st_ino)};
}

} // namespace

std::optional<QByteArray> Bookmark::create(const QString& path, QString* errorDescription)
{
    // The path is made absolute and cleaned, so a relative path or one with ".." resolves the same
    // from any working directory later.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto identity = identityOf(absolute);
    if (!identity) {
        if (errorDescription)
            *errorDescription =
                QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because there is no such file.")
                    .arg(QFileInfo(absolute).fileName());
        return std::nullopt;
    }
    const QJsonObject object{
        {QStringLiteral("version"), currentVersion},
        {QStringLiteral("path"), absolute},
        {QStringLiteral("device"), QString::number(identity->device)},
        {QStringLiteral("inode"), QString::number(identity->inode)},
    };
    return QByteArray(magic) + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Bookmark::Resolution> Bookmark::resolve(const QByteArray& data, QString* errorDescription)
{
    auto fail = [errorDescription](const QString& text) -> std::optional<Resolution> {
        if (errorDescription)
            *errorDescription = text;
        return std::nullopt;
    };
    if (!data.startsWith(magic))
        return fail(QStringLiteral("The bookmark data isn\u2019t in the correct format."));
    // Subtracting 1 from sizeof(magic) skips the 16 characters of the magic, leaving only the
    // JSON.
    const QJsonDocument document = QJsonDocument::fromJson(data.mid(int(sizeof(magic)) - 1));
    const QJsonObject object = document.object();
    const QString path = object.value(QStringLiteral("path")).toString();
    // For data that is not an object, object() is empty, so the path is also empty; either case
    // gives the format error.
    if (!document.isObject() || object.value(QStringLiteral("version")).toInt() != currentVersion || path.isEmpty())
        return fail(QStringLiteral("The bookmark data isn\u2019t in the correct format."));
    const auto identity = identityOf(path);
    if (!identity)
        return fail(QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because there is no such file.")
                        .arg(QFileInfo(path).fileName()));
    // A path that exists but now names a different device or inode still resolves, marked as
    // stale, rather than failing.
    const bool stale = QString::number(identity->device) != object.value(QStringLiteral("device")).toString()
                       || QString::number(identity->inode) != object.value(QStringLiteral("inode")).toString();
    return Resolution{path, stale};
}
