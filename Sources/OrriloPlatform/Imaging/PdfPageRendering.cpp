/*
 * Renders a PDF page in a spawned helper that reads the open PDF on its standard input and writes
 * a Header, then raw pixel rows, to a pipe. render() reads the header and each scan line through
 * readFully(), which polls so that shouldAbandon is checked between waits. The header is checked
 * against pixelLimit before any image is allocated. Once spawned, the helper is killed and reaped
 * whatever the outcome.
 */
#include "OrriloPlatform/Imaging/PdfPageRendering.h"

#include "OrriloPlatform/Imaging/ImageDecoderPlugins.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace PdfPageRendering {
namespace {

// How long each poll waits before shouldAbandon is asked again.
constexpr int pollMilliseconds = 20;

QString helperPath() { return ImageDecoderPlugins::folder() + QStringLiteral("/orrilo-pdf-renderer"); }

// Starts the helper with the PDF as its standard input and a pipe as its standard output.
pid_t spawnHelper(int pdfDescriptor, int outputDescriptor, const QList<QByteArray>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pdfDescriptor, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputDescriptor, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] doubles as the program's path, and posix_spawn does not search PATH.
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // Only the first failure in the process is logged.
        static std::once_flag logged;
        std::call_once(logged, [&] {
            SystemLog::log(QStringLiteral("Failed to start the PDF renderer: ")
                           + QString::fromLocal8Bit(std::strerror(error)));
        });
        return -1;
    }
    return pid;
}

// Reads exactly `size` bytes, giving up when the helper ends early or the work is abandoned.
bool readFully(int descriptor, char* data, size_t size, const std::function<bool()>& shouldAbandon)
{
    while (size > 0) {
        if (shouldAbandon && shouldAbandon())
            return false;
        pollfd ready{descriptor, POLLIN, 0};
        const int count = ::poll(&ready, 1, pollMilliseconds);
        // A timeout or an interrupted poll loops back to the abandon check; any other poll error
        // ends the read.
        if (count < 0 && errno != EINTR)
            return false;
        if (count <= 0)
            continue;
        const ssize_t received = ::read(descriptor, data, size);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the helper closed its output early; a short read just advances and loops.
        if (received <= 0)
            return false;
        data += received;
        size -= size_t(received);
    }
    return true;
}

} // namespace

std::optional<LoadedImage> render(QFile& file, std::optional<QSize> boundingPixels, qint64 pixelLimit,
                                  const std::function<bool()>& shouldAbandon)
{
    int pipe[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe descriptors out of the helper, which gets the write end only as
    // its standard output, through the dup2.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    const QByteArray program = QFile::encodeName(helperPath());
    // Width and height are 0 when there is no bounding size. The parent then closes its write end,
    // so once the helper exits, reads see end of file.
    const pid_t pid = spawnHelper(file.handle(), pipe[1],
                                  {program, QByteArray::number(boundingPixels ? boundingPixels->width() : 0),
                                   QByteArray::number(boundingPixels ? boundingPixels->height() : 0),
                                   QByteArray::number(pixelLimit)});
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }

    std::optional<LoadedImage> result;
    Header header{};
    // The header arrives as raw struct bytes, so the helper must write this exact layout. The
    // pixel count is taken in 64 bits: 5000 by 4000 gives 20,000,000, which must not exceed
    // pixelLimit.
    if (readFully(pipe[0], reinterpret_cast<char*>(&header), sizeof header, shouldAbandon) && header.width > 0
        && header.height > 0 && qint64(header.width) * header.height <= pixelLimit && header.pointWidth > 0
        && header.pointHeight > 0) {
        QImage image(int(header.width), int(header.height), QImage::Format_ARGB32_Premultiplied);
        bool complete = !image.isNull();
        // Each row is width times 4 bytes of premultiplied ARGB32, read straight into its scan
        // line; the first short row stops the loop.
        for (int row = 0; complete && row < image.height(); ++row)
            complete = readFully(pipe[0], reinterpret_cast<char*>(image.scanLine(row)), size_t(image.width()) * 4,
                                 shouldAbandon);
        if (complete) {
            if (boundingPixels
                && (image.width() > boundingPixels->width() || image.height() > boundingPixels->height()))
                // Rounding may give one pixel more than the bounding size.
                image = image.scaled(*boundingPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            result = LoadedImage{image, QSizeF(header.pointWidth, header.pointHeight)};
        }
    }
    ::close(pipe[0]);
    // Ended at once when it is not done: an abandoned render stops using the processor now.
    ::kill(pid, SIGKILL);
    int status = 0;
    // Reaping the killed helper leaves no zombie behind; waitpid is retried only when a signal
    // interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

} // namespace PdfPageRendering
