/*
 * Lists a folder's direct entries with opendir and readdir, skipping "." and "..", and turns each
 * name into text with PathEncoding::decode so that a name that is no UTF-8 keeps its bytes.
 * readEntries drives every listing and returns the errno that ended it. entryNames keeps only the
 * names. entries also fills each FolderEntry with the kind from d_type and an identity made of the
 * folder's device and d_ino, and calls fstatat only when d_type is DT_UNKNOWN. A failure to open,
 * stat or read the folder gives none and the system's reason.
 */
#include "OrriloPlatform/Files/FolderListing.h"

#include "OrriloPlatform/Files/PathEncoding.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// DT_UNKNOWN gives none so that the caller examines the entry itself; any other type, such as a
// FIFO, socket or device, maps to other.
std::optional<FileEntry::Kind> kindOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return FileEntry::Kind::regularFile;
    case DT_DIR:
        return FileEntry::Kind::directory;
    case DT_LNK:
        return FileEntry::Kind::symbolicLink;
    case DT_UNKNOWN:
        return std::nullopt;
    default:
        return FileEntry::Kind::other;
    }
}

bool isDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Reads every entry of the open folder into `visit`; the error that ended the listing, or 0.
template <typename Visit>
int readEntries(DIR* directory, Visit visit)
{
    while (true) {
        // readdir() returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry)
            return errno;
        if (!isDotOrDotDot(entry->d_name))
            visit(*entry);
    }
}

} // namespace

namespace FolderListing {

bool isListable(const QString& path)
{
    DIR* directory = ::opendir(PathEncoding::encode(path).constData());
    if (!directory)
        return false;
    ::closedir(directory);
    return true;
}

std::optional<QStringList> entryNames(const QString& path, QString* errorDescription)
{
    DIR* directory = ::opendir(PathEncoding::encode(path).constData());
    if (!directory) {
        if (errorDescription)
            *errorDescription = qt_error_string(errno);
        return std::nullopt;
    }
    QStringList names;
    const int error = readEntries(
        directory, [&](const dirent& entry) { names.append(PathEncoding::decode(QByteArray(entry.d_name))); });
    ::closedir(directory);
    if (error != 0) {
        if (errorDescription)
            *errorDescription = qt_error_string(error);
        return std::nullopt;
    }
    return names;
}

std::optional<QList<FolderEntry>> entries(const QString& path, QString* errorDescription)
{
    DIR* directory = ::opendir(PathEncoding::encode(path).constData());
    struct stat folder
    {};
    if (!directory || ::fstat(::dirfd(directory), &folder) != 0) {
        // Saved before closedir() can overwrite errno; the fstat on the open folder supplies the
        // device that every entry's identity carries.
        const int error = errno;
        if (directory)
            ::closedir(directory);
        if (errorDescription)
            *errorDescription = qt_error_string(error);
        return std::nullopt;
    }
    QList<FolderEntry> listed;
    const int error = readEntries(directory, [&](const dirent& entry) {
        FolderEntry item;
        item.name = PathEncoding::decode(QByteArray(entry.d_name));
        item.identity.device = quint64(folder.st_dev);
        item.identity.inode = quint64(entry.d_ino);
        if (const auto kind = kindOf(entry.d_type)) {
            item.kind = *kind;
        } else {
            struct stat info
            {};
            // An entry that vanished between readdir and fstatat is left out of the listing
            // instead of failing the whole listing.
            if (::fstatat(::dirfd(directory), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                return;
            item.kind = FileEntry::kindOfMode(info.st_mode);
        }
        listed.append(std::move(item));
    });
    ::closedir(directory);
    if (error != 0) {
        if (errorDescription)
            *errorDescription = qt_error_string(error);
        return std::nullopt;
    }
    return listed;
}

} // namespace FolderListing
