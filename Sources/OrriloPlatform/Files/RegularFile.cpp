/*
 * Opens, reads, appends to and copies files through raw descriptors opened with O_NONBLOCK, then
 * checks with fstat that the object actually opened is a regular file. Descriptor owns each
 * descriptor and closes it on every early return. openRegularForReading is shared by read and
 * openForReading and reports why it failed through its out-parameters, with describe supplying
 * text for failures that carry no errno.
 */
#include "OrriloPlatform/Files/RegularFile.h"

#include "OrriloPlatform/Files/DescriptorWrite.h"
#include "OrriloPlatform/Files/PathEncoding.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace RegularFile {
namespace {

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// ENOENT, and ENOTDIR when a path component is a file, count as missing; any other error, such as
// EACCES or ELOOP, counts as unreadable.
Failure failureForOpenError(int error)
{
    return (error == ENOENT || error == ENOTDIR) ? Failure::missing : Failure::unreadable;
}

// Closes the descriptor unless it was handed on.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    // Moving takes the descriptor and leaves the source at -1, so only one object closes it; this
    // lets openRegularForReading return one by value.
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.release()) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

// O_NONBLOCK makes opening a FIFO return at once; on a regular file it changes nothing.
int openWithoutBlocking(const QString& path, int flags, mode_t mode = 0)
{
    int descriptor = -1;
    do {
        // Retried while a signal interrupts the open (EINTR). O_CLOEXEC keeps the descriptor out
        // of child processes, and O_NOCTTY keeps a terminal device from becoming the controlling
        // terminal.
        descriptor = ::open(PathEncoding::encode(path).constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Uses fstat on the opened descriptor, so a link is judged by the file it leads to. It fills info
// for callers that need the size or the owner.
bool isRegular(int descriptor, struct stat& info) { return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode); }

// Opens `path` for reading if it is a regular file; on failure says why and returns an empty descriptor.
Descriptor openRegularForReading(const QString& path, struct stat& info, Failure& failure, QString& description)
{
    Descriptor descriptor(openWithoutBlocking(path, O_RDONLY));
    if (descriptor.get() < 0) {
        const int error = errno;
        failure = failureForOpenError(error);
        description = errorText(error);
        return Descriptor(-1);
    }
    if (!isRegular(descriptor.get(), info)) {
        failure = Failure::notRegular;
        description = describe(Failure::notRegular);
        return Descriptor(-1);
    }
    return descriptor;
}

} // namespace

QString describe(Failure failure)
{
    switch (failure) {
    case Failure::missing:
        return errorText(ENOENT);
    case Failure::notRegular:
        return QStringLiteral("Not a regular file");
    case Failure::tooLarge:
        return errorText(EFBIG);
    case Failure::unreadable:
        return errorText(EIO);
    }
    return {};
}

ReadResult read(const QString& path, qint64 maximumSize)
{
    ReadResult result;
    const auto fail = [&](Failure failure, const QString& description) {
        result.failure = failure;
        result.errorDescription = description;
        return result;
    };
    struct stat info
    {};
    // openRegularForReading sets this on each of its failure paths, so this initial value is never
    // reported.
    Failure openFailure = Failure::unreadable;
    QString openError;
    const Descriptor descriptor = openRegularForReading(path, info, openFailure, openError);
    if (descriptor.get() < 0)
        return fail(openFailure, openError);
    // A file already larger than the bound is refused before any byte is read; for example, a 2 MB
    // file with maximumSize 1 MB fails here.
    if (info.st_size > maximumSize)
        return fail(Failure::tooLarge, describe(Failure::tooLarge));

    // The file may grow while it is read: never take more than the bound allows.
    QByteArray contents;
    contents.reserve(qsizetype(info.st_size));
    char chunk[64 * 1024];
    while (true) {
        const ssize_t count = ::read(descriptor.get(), chunk, sizeof chunk);
        // A zero-byte read is end of file; an empty file still succeeds, with empty contents.
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            return fail(Failure::unreadable, errorText(error));
        }
        // Example: with maximumSize 100, fstat reports 80 bytes, but the file has grown so the
        // first read returns 120; 0 + 120 > 100 gives tooLarge.
        if (contents.size() + count > maximumSize)
            return fail(Failure::tooLarge, describe(Failure::tooLarge));
        contents.append(chunk, count);
    }
    result.contents = std::move(contents);
    return result;
}

std::unique_ptr<QFile> openForReading(const QString& path, Failure* failure, QString* errorDescription)
{
    const auto fail = [&](Failure reason, const QString& description) {
        if (failure)
            *failure = reason;
        if (errorDescription)
            *errorDescription = description;
        return nullptr;
    };
    struct stat info
    {};
    Failure openFailure = Failure::unreadable;
    QString openError;
    Descriptor descriptor = openRegularForReading(path, info, openFailure, openError);
    if (descriptor.get() < 0)
        return fail(openFailure, openError);
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile closes the descriptor itself. If the open fails, the
    // Descriptor still owns it and closes it on return.
    if (!file->open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(Failure::unreadable, file->errorString());
    descriptor.release();
    return file;
}

bool append(const QString& path, const QByteArray& bytes, QString* errorDescription)
{
    const auto fail = [&](const QString& description) {
        if (errorDescription)
            *errorDescription = description;
        return false;
    };
    // A FIFO without a reader fails to open (ENXIO) instead of waiting for one.
    Descriptor descriptor(openWithoutBlocking(path, O_WRONLY | O_APPEND | O_CREAT, 0644));
    if (descriptor.get() < 0)
        return fail(errorText(errno));
    struct stat info
    {};
    // A FIFO that has a reader opens successfully, so this check is what refuses it, along with
    // devices and sockets.
    if (!isRegular(descriptor.get(), info))
        return fail(describe(Failure::notRegular));
    // writeAll returns zero on success and an errno value otherwise.
    if (const int error = DescriptorWrite::writeAll(descriptor.get(), bytes.constData(), size_t(bytes.size())))
        return fail(errorText(error));
    return true;
}

bool appendToOwnFile(const QString& path, const QByteArray& bytes)
{
    // O_NOFOLLOW makes the open fail when the last path component is a link. Mode 0600 applies
    // only when the file is created.
    Descriptor descriptor(openWithoutBlocking(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0600));
    if (descriptor.get() < 0)
        return false;
    struct stat info
    {};
    // An existing file owned by another user is refused, even when it is writable.
    if (!isRegular(descriptor.get(), info) || info.st_uid != ::geteuid())
        return false;
    ssize_t written = 0;
    do {
        // Only one write is made: a short write returns false and the rest is not written. Empty
        // bytes write nothing and succeed.
        written = ::write(descriptor.get(), bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
    return written == ssize_t(bytes.size());
}

bool copy(const QString& source, const QString& destination, QString* errorDescription)
{
    const auto fail = [&](const QString& description) {
        if (errorDescription)
            *errorDescription = description;
        return false;
    };
    Descriptor input(openWithoutBlocking(source, O_RDONLY | O_NOFOLLOW));
    if (input.get() < 0)
        return fail(errorText(errno));
    struct stat info
    {};
    if (!isRegular(input.get(), info))
        return fail(describe(Failure::notRegular));
    // O_EXCL fails with EEXIST when anything, a link included, is at the destination. The new file
    // takes the source's permission bits, set-id and sticky bits included, trimmed by the umask.
    Descriptor output(openWithoutBlocking(destination, O_WRONLY | O_CREAT | O_EXCL, info.st_mode & 07777));
    if (output.get() < 0)
        return fail(errorText(errno));
    char chunk[64 * 1024];
    while (true) {
        const ssize_t count = ::read(input.get(), chunk, sizeof chunk);
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::unlink(PathEncoding::encode(destination).constData());
            return fail(errorText(error));
        }
        if (const int error = DescriptorWrite::writeAll(output.get(), chunk, size_t(count))) {
            ::unlink(PathEncoding::encode(destination).constData());
            return fail(errorText(error));
        }
    }
}

} // namespace RegularFile
