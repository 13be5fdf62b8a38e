/*
 * Exercises the editor's export paths: encoding by extension, the file writer's
 * replace-in-one-step and create-only writes with their temporary names, the naming of download,
 * rename and shared copies, and the editor state's download, share and rename actions. The state
 * tests use a fixture whose recording HTTP server receives the tracker's posts, so each success
 * can be checked as a posted event and each failure by the absence of one. Files live in a
 * per-test TestEnvironment, and the context's recorders collect reveals, shares, saves and renames
 * instead of reaching the desktop.
 */
#include "Editor/Export/EditorFileWriter.h"
#include "Editor/Export/ExportNaming.h"
#include "EditorTestContext.h"
#include "RecordingHttpServer.h"
#include "StandardErrorCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks only the leading signature bytes of the PNG format; the rest of the data is not decoded.
bool isPng(const QByteArray& bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }
// Likewise checks only the JPEG start marker bytes, so a truncated JPEG would still pass.
bool isJpeg(const QByteArray& bytes) { return bytes.startsWith("\xff\xd8\xff"); }

// Hidden and system entries are included so a leftover dot-named temporary would show up; sorting
// by name makes the result comparable with a literal QStringList.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The events the backend received, as (event, metadata path).
QList<QPair<QString, QString>> postedEvents(const RecordingHttpServer& server)
{
    // Each body is parsed as a JSON object; a body that is not JSON gives an empty object and so a
    // pair of empty strings rather than a skipped entry.
    QList<QPair<QString, QString>> events;
    for (const RecordingHttpServer::Request& request : server.requests()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        events.append({body.value(QStringLiteral("event")).toString(),
                       body.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("path")).toString()});
    }
    return events;
}

class EditorExport : public ::testing::Test
{
protected:
    EditorExport()
    {
        // A 120×80 quadrant image, so pixel (0, 0) of an unedited render is red.
        screenshot = writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(120, 80));
        state = context.makeState(screenshot);
    }

    // Declared before the context so it exists, with its base URL, when the context is built from
    // it, and is destroyed after the tracker.
    RecordingHttpServer server;
    EditorTestContext context{QUrl(server.baseURL())};
    QString screenshot;
    std::unique_ptr<EditorState> state;
};

} // namespace

// Only jpg and jpeg in any letter case give JPEG; every other extension, including the empty one,
// falls back to PNG, so each case expects exactly one of the two signatures.
TEST(ImageEncoding, JpegOnlyForJpegNames)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const struct
    {
        const char* extension;
        bool jpeg;
    } cases[] = {{"jpg", true},   {"JPG", true},   {"jpeg", true}, {"Jpeg", true}, {"png", false},
                 {"heic", false}, {"tiff", false}, {"pdf", false}, {"", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.extension);
        const auto bytes = EditorState::imageData(image, QString::fromLatin1(test.extension));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(isJpeg(*bytes), test.jpeg);
        EXPECT_EQ(isPng(*bytes), !test.jpeg);
    }
    // A null image yields no data at all rather than an empty encoding.
    EXPECT_FALSE(EditorState::imageData(QImage(), QStringLiteral("png")));
}

// The mode 0640 set before the write must survive it, and the listing afterwards holds only
// Shot.png, so the temporary used for the swap is gone.
TEST(EditorFileWriter, ReplacesAFileInOneStepAndKeepsItsMode)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("shots"));
    const QString target = writeFile(folder + QStringLiteral("/Shot.png"), "old bytes");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    QString error;
    ASSERT_TRUE(EditorFileWriter::writeImageData("new bytes", target, &error)) << error.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("new bytes"));
    struct stat status
    {};
    ::stat(QFile::encodeName(target).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(folder), QStringList({QStringLiteral("Shot.png")}));

    // A missing file is created.
    ASSERT_TRUE(EditorFileWriter::writeImageData("fresh", folder + QStringLiteral("/New.png")));
    EXPECT_EQ(readFile(folder + QStringLiteral("/New.png")), QByteArray("fresh"));

    // A link keeps naming its file, which takes the bytes.
    const QString link = environment.path(QStringLiteral("elsewhere/Link.png"));
    QDir().mkpath(QFileInfo(link).absolutePath());
    // Writing through a symbolic link must update the file it points at and leave the link itself
    // in place instead of swapping in a regular file.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(EditorFileWriter::writeImageData("through the link", link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("through the link"));
}

// Each failure must leave the original bytes and no temporary; the expected error strings are the
// system's text for each failure.
TEST(EditorFileWriter, AFailedWriteLeavesTheFileAndNoTemporaryBehind)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("shots"));
    const QString target = writeFile(folder + QStringLiteral("/Shot.png"), "the original");
    QString error;
    {
        // The limit is scoped to this block so the later writes in the test are not held to it.
        const FileSizeLimit limit(4);
        EXPECT_FALSE(EditorFileWriter::writeImageData("bytes that do not fit", target, &error));
    }
    EXPECT_EQ(error, QStringLiteral("File too large"));
    EXPECT_EQ(readFile(target), QByteArray("the original"));
    EXPECT_EQ(folderEntries(folder), QStringList({QStringLiteral("Shot.png")}));

    // A target inside a folder that does not exist fails before anything is written.
    EXPECT_FALSE(EditorFileWriter::writeImageData("x", environment.path(QStringLiteral("missing/Shot.png")), &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));

    // Skipped when permissions do not bind the running user, since the owner-read-only target
    // would then still be writable.
    if (permissionsApply()) {
        QFile::setPermissions(target, QFile::ReadOwner);
        EXPECT_FALSE(EditorFileWriter::writeImageData("x", target, &error));
        EXPECT_EQ(error, QStringLiteral("Permission denied"));
        EXPECT_EQ(readFile(target), QByteArray("the original"));
    }
}

TEST(EditorFileWriter, NewFilesNeverReplaceOthers)
{
    TestEnvironment environment;
    const QString taken = writeFile(environment.path(QStringLiteral("Taken.png")), "someone else's");
    QString error;
    // An existing target is refused with the file-exists error, the other file keeps its bytes,
    // and no .orrilo-edit- temporary is left in the folder.
    EXPECT_FALSE(EditorFileWriter::writeNewFile("mine", taken, &error));
    EXPECT_EQ(error, QStringLiteral("File exists"));
    EXPECT_EQ(readFile(taken), QByteArray("someone else's"));
    EXPECT_EQ(folderEntries(environment.root()).filter(QStringLiteral(".orrilo-edit-")), QStringList());
}

TEST(EditorFileWriter, TemporaryNamesAreHiddenBesideTheTarget)
{
    // Temporary names are dot-prefixed in the target's own folder, carry an upper-case UUID, and
    // keep the target's extension; a target without one gets tmp, as the second match shows.
    const QRegularExpression pattern(QStringLiteral(
        "^/shots/\\.orrilo-edit-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(\\w+)$"));
    EXPECT_EQ(pattern.match(EditorFileWriter::temporaryPath(QStringLiteral("/shots/Shot.jpeg"))).captured(1),
              QStringLiteral("jpeg"));
    EXPECT_EQ(pattern.match(EditorFileWriter::temporaryPath(QStringLiteral("/shots/Shot"))).captured(1),
              QStringLiteral("tmp"));
}

TEST(ExportNaming, DownloadNamesCountUpThenTakeAUUID)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("Downloads"));
    QDir().mkpath(folder);
    // The extension passed as PNG comes back lower-cased, and the first candidate is the bare
    // name.
    EXPECT_EQ(ExportNaming::uniqueDownloadURL(folder, QStringLiteral("Shot-edited"), QStringLiteral("PNG")),
              folder + QStringLiteral("/Shot-edited.png"));
    writeFile(folder + QStringLiteral("/Shot-edited.png"), "1");
    EXPECT_EQ(ExportNaming::uniqueDownloadURL(folder, QStringLiteral("Shot-edited"), QStringLiteral("png")),
              folder + QStringLiteral("/Shot-edited-2.png"));
    // A dangling link takes its name too.
    QFile::link(environment.path(QStringLiteral("nowhere")), folder + QStringLiteral("/Shot-edited-2.png"));
    // The dangling link resolves to no file yet still counts as taken, so the next free number is
    // 3.
    EXPECT_EQ(ExportNaming::uniqueDownloadURL(folder, QStringLiteral("Shot-edited"), QStringLiteral("png")),
              folder + QStringLiteral("/Shot-edited-3.png"));
    // With the bare name and numbers 2 to 999 all taken, counting stops and a UUID is used; the
    // pattern's 8 plus 27 characters span the 36 of a UUID string.
    for (int number = 3; number <= 999; ++number)
        writeFile(folder + QStringLiteral("/Shot-edited-%1.png").arg(number), "n");
    const QString last = ExportNaming::uniqueDownloadURL(folder, QStringLiteral("Shot-edited"), QStringLiteral("png"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/Shot-edited-[0-9A-F]{8}-[0-9A-F-]{27}\\.png$")).match(last).hasMatch())
        << last.toStdString();
}

// Numbers are added as a blank and N before the extension: the current file's own name and a free
// name come back unchanged, Taken.png with Taken 2.png present becomes Taken 3.png, and a name
// without extension gets the number at its end.
TEST(ExportNaming, RenameNamesAddANumberAfterABlank)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("shots"));
    const QString current = writeFile(folder + QStringLiteral("/Shot.png"), "current");
    writeFile(folder + QStringLiteral("/Taken.png"), "1");
    writeFile(folder + QStringLiteral("/Taken 2.png"), "2");
    writeFile(folder + QStringLiteral("/Plain"), "p");
    const struct
    {
        const char* preferred;
        const char* result;
    } cases[] = {
        {"Shot.png", "Shot.png"},
        {"Free.png", "Free.png"},
        {"Taken.png", "Taken 3.png"},
        {"Plain", "Plain 2"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.preferred);
        EXPECT_EQ(
            ExportNaming::uniqueRenameURL(current, folder + QLatin1Char('/') + QString::fromLatin1(test.preferred)),
            folder + QLatin1Char('/') + QString::fromLatin1(test.result));
    }
    // A numbered candidate that is the current file is taken as it is.
    const QString numbered = writeFile(folder + QStringLiteral("/Note 2.png"), "n");
    writeFile(folder + QStringLiteral("/Note.png"), "other");
    EXPECT_EQ(ExportNaming::uniqueRenameURL(numbered, folder + QStringLiteral("/Note.png")), numbered);
    // Surrounding whitespace, the newline included, is trimmed and each slash and colon becomes a
    // hyphen.
    EXPECT_EQ(ExportNaming::cleanedFileName(QStringLiteral("  a/b:c \n")), QStringLiteral("a-b-c"));
}

// The Downloads folder does not exist beforehand, so downloading creates it; only the call passing
// true reveals its file, and the second download gets the -2 name.
TEST_F(EditorExport, DownloadsNumberedCopiesAndReportsThem)
{
    ASSERT_FALSE(QFileInfo::exists(context.downloadsFolder()));
    state->downloadToDownloads(true);
    state->downloadToDownloads(false);
    const QString first = context.downloadsFolder() + QStringLiteral("/Shot-edited.png");
    const QString second = context.downloadsFolder() + QStringLiteral("/Shot-edited-2.png");
    // The name sort lists -2 first because a hyphen sorts before a dot.
    EXPECT_EQ(folderEntries(context.downloadsFolder()),
              QStringList({QStringLiteral("Shot-edited-2.png"), QStringLiteral("Shot-edited.png")}));
    EXPECT_TRUE(isPng(readFile(first)));
    EXPECT_EQ(QImage(first).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Downloaded"));
    EXPECT_EQ(context.revealedFiles, QStringList({first}));
    // The two posts may arrive in either order, so they are sorted before comparing; each carries
    // the download's path, not the screenshot's.
    ASSERT_TRUE(server.waitForRequests(2));
    QList<QPair<QString, QString>> events = postedEvents(server);
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (QList<QPair<QString, QString>>{{QStringLiteral("editor_downloaded"), second},
                                                      {QStringLiteral("editor_downloaded"), first}}));
    // Exporting never touches the screenshot.
    EXPECT_EQ(QImage(screenshot).size(), QSize(120, 80));
    // Downloading writes a copy only, so nothing is recorded as saved.
    EXPECT_TRUE(context.savedFiles.isEmpty());
}

// Photo.JPG holds JPEG bytes and its copy gets a lower-cased .jpg with JPEG bytes; a .heic name
// keeps its extension but gets PNG bytes, and a name without extension gets .png.
TEST_F(EditorExport, DownloadsKeepTheFormatTheNameSays)
{
    const QString jpeg = context.screenshotFolder() + QStringLiteral("/Photo.JPG");
    saveImage(QImage(writeQuadrantPng(context.environment().path(QStringLiteral("q.png")), QSize(40, 40))), jpeg, 72,
              "JPEG");
    context.makeState(jpeg)->downloadToDownloads(false);
    EXPECT_TRUE(isJpeg(readFile(context.downloadsFolder() + QStringLiteral("/Photo-edited.jpg"))));

    // PNG bytes under the screenshot's own extension, as for a crop.
    const QString heic = context.screenshotFolder() + QStringLiteral("/Shot.heic");
    QFile::copy(screenshot, heic);
    context.makeState(heic)->downloadToDownloads(false);
    EXPECT_TRUE(isPng(readFile(context.downloadsFolder() + QStringLiteral("/Shot-edited.heic"))));

    const QString bare = context.screenshotFolder() + QStringLiteral("/Bare");
    QFile::copy(screenshot, bare);
    context.makeState(bare)->downloadToDownloads(false);
    EXPECT_TRUE(isPng(readFile(context.downloadsFolder() + QStringLiteral("/Bare-edited.png"))));
}

TEST_F(EditorExport, AFailedDownloadSaysSoAndWritesNothing)
{
    // Downloads is a file, not a folder.
    writeFile(context.downloadsFolder(), "in the way");
    // Failures are reported on standard error, captured here so the message can be checked.
    StandardErrorCapture errors;
    state->downloadToDownloads(true);
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Download failed"));
    // Not a directory is the system's error for creating a file under a path that is a regular
    // file.
    EXPECT_TRUE(errors.text().contains("Failed to write download: Not a directory")) << errors.text().constData();
    EXPECT_TRUE(context.revealedFiles.isEmpty());

    // A screenshot that vanished or is no image cannot be rendered.
    QFile::remove(context.downloadsFolder());
    // The screenshot's bytes are a single question mark, which no image reader accepts, so
    // rendering fails before any file is made.
    const auto broken = context.makeState(writeFile(context.screenshotFolder() + QStringLiteral("/Broken.png"), "?"));
    broken->downloadToDownloads(true);
    EXPECT_EQ(broken->saveMessage(), QStringLiteral("Download failed"));
    EXPECT_FALSE(QFileInfo::exists(context.downloadsFolder() + QStringLiteral("/Broken-edited.png")));

    // A write that does not fit leaves no partial file.
    const qsizetype encodedSize = EditorState::imageData(*state->renderedImage(), QStringLiteral("png"))->size();
    {
        StandardErrorCapture tooLarge;
        {
            const FileSizeLimit limit(encodedSize - 1);
            state->downloadToDownloads(false);
        }
        EXPECT_TRUE(tooLarge.text().contains("Failed to write download: File too large"))
            << tooLarge.text().constData();
    }
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Download failed"));
    // The Downloads folder ends up empty, so neither a partial file nor a temporary is left.
    EXPECT_EQ(folderEntries(context.downloadsFolder()), QStringList());
    // No success was reported to the backend: a later download is the first event.
    state->downloadToDownloads(false);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().size(), 1);
}

namespace {

// The process's umask, set for a test and put back after it.
class Umask
{
public:
    // ::umask returns the mask it replaced, which the destructor puts back.
    explicit Umask(mode_t mask) : m_before(::umask(mask)) {}
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

mode_t modeOf(const QString& path)
{
    struct stat info
    {};
    // lstat reports a link itself rather than its target; a missing path gives 0, so any mode
    // check on it fails.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

// The copy handed to the share picker is a PNG with the user's ordinary permissions (the umask's),
// which a program it is pasted into keeps, in a folder of the shared temporary folder that only
// this user can enter.
TEST_F(EditorExport, SharesAPngWithTheUsersPermissionsFromTheKeyWindow)
{
    // TMPDIR points at a fresh root so the shared folder is created inside the test's own
    // environment.
    TestEnvironment temporary;
    temporary.set("TMPDIR", temporary.root());
    // With umask 027 a file created with the usual 0666 ends as 0640, which the copy must show,
    // while the folder must be 0700 whatever the mask.
    const Umask umask(027);
    // The share is anchored on the active window, so a real window is shown and the test waits
    // until it is active.
    QWidget window;
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    state->shareRenderedImage();
    ASSERT_EQ(context.shares.size(), 1);
    const auto& shared = context.shares.first();
    ASSERT_EQ(shared.filePaths.size(), 1);
    const QFileInfo copy(shared.filePaths.first());
    // The folder's name ends with the numeric user id.
    EXPECT_EQ(copy.absolutePath(), QDir(temporary.root()).filePath(QStringLiteral("orrilo-shared-%1").arg(::getuid())));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Orrilo-Edited-[0-9A-F-]{36}\\.png$")).match(copy.fileName()).hasMatch());
    EXPECT_TRUE(isPng(readFile(copy.filePath())));
    EXPECT_EQ(modeOf(copy.filePath()) & 07777, mode_t(0640));
    EXPECT_EQ(modeOf(copy.absolutePath()) & 07777, mode_t(0700));
    EXPECT_EQ(shared.view, &window);
    // The anchor is a 1×1 rectangle, presented from the window's top edge.
    EXPECT_EQ(shared.anchor.size(), QSize(1, 1));
    EXPECT_EQ(shared.edge, Qt::TopEdge);
    // Sharing sets no save message.
    EXPECT_FALSE(state->saveMessage());
    ASSERT_TRUE(server.waitForRequests(1));
    // The posted event names the screenshot, not the shared copy.
    EXPECT_EQ(postedEvents(server), (QList<QPair<QString, QString>>{{QStringLiteral("editor_shared"), screenshot}}));

    // A JPEG screenshot is shared as PNG too.
    const QString jpeg = context.screenshotFolder() + QStringLiteral("/Photo.jpg");
    saveImage(QImage(screenshot), jpeg, 72, "JPEG");
    context.makeState(jpeg)->shareRenderedImage();
    ASSERT_EQ(context.shares.size(), 2);
    EXPECT_TRUE(isPng(readFile(context.shares.last().filePaths.first())));
}

// Where the folder's name is taken by something this user does not own (here a link another user
// may have left), nothing is written through it and nothing is shared.
TEST_F(EditorExport, ASharedCopyFolderSomeoneElsePreparedIsNotUsed)
{
    TestEnvironment temporary;
    temporary.set("TMPDIR", temporary.root());
    const QString elsewhere = temporary.path(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, ExportNaming::sharedCopyFolder()));

    StandardErrorCapture log;
    state->shareRenderedImage();
    EXPECT_TRUE(context.shares.isEmpty());
    // The link's target stays empty, so nothing was written through the link before the ownership
    // check refused it.
    EXPECT_TRUE(folderEntries(elsewhere).isEmpty());
    EXPECT_TRUE(log.text().contains("Failed to create shared edited screenshot: "
                                    + ExportNaming::sharedCopyFolder().toUtf8() + " is not this user's own folder"))
        << log.text().constData();
}

// Beginning a rename loads the draft with the name without its extension; focus arrives only after
// the call returns, so the test waits for it.
TEST_F(EditorExport, RenamesInPlaceAndTellsEveryone)
{
    QSignalSpy titles(state.get(), &EditorState::windowTitleRequested);
    state->beginFileRename();
    EXPECT_TRUE(state->isRenamingFile());
    EXPECT_EQ(state->filenameDraft(), QStringLiteral("Shot"));
    EXPECT_FALSE(state->isFilenameFocused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->isFilenameFocused(); }));

    // The draft is cleaned as cleanedFileName does, trimmed with slash and colon turned into
    // hyphens, and the old .png extension is put back.
    state->setFilenameDraft(QStringLiteral("  a/b:c  "));
    state->commitFileRename();
    const QString renamed = context.screenshotFolder() + QStringLiteral("/a-b-c.png");
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(screenshot));
    EXPECT_EQ(state->fileURL(), renamed);
    // A rename is recorded both as a rename and as a save of the new path, and the window title is
    // requested once with the new name.
    EXPECT_EQ(context.renamedFiles, (QList<QPair<QString, QString>>{{screenshot, renamed}}));
    EXPECT_EQ(context.savedFiles, QStringList({renamed}));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles.first().first().toString(), QStringLiteral("Edit a-b-c.png"));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Renamed"));
    EXPECT_FALSE(state->isRenamingFile());
    EXPECT_FALSE(state->isFilenameFocused());
    EXPECT_TRUE(state->filenameDraft().isEmpty());

    // Later work uses the new file.
    state->pushUndoSnapshot();
    EXPECT_EQ(state->undoStack().last().imageData, readFile(renamed));

    // A name that is taken gets a number.
    writeFile(context.screenshotFolder() + QStringLiteral("/Taken.png"), "other");
    // Taken.png exists, so the rename lands on Taken 2.png and the other file keeps its bytes.
    state->setFilenameDraft(QStringLiteral("Taken"));
    state->commitFileRename();
    EXPECT_EQ(state->fileURL(), context.screenshotFolder() + QStringLiteral("/Taken 2.png"));
    EXPECT_EQ(readFile(context.screenshotFolder() + QStringLiteral("/Taken.png")), QByteArray("other"));
}

// A blank draft, one equal to the current base name, and a lone newline each leave the file in
// place, end editing and set no message, and none is recorded as a rename or a save.
TEST_F(EditorExport, RenamesThatChangeNothingDoNothing)
{
    for (const char* draft : {"   ", "Shot", "\n"}) {
        SCOPED_TRACE(draft);
        state->beginFileRename();
        state->setFilenameDraft(QString::fromLatin1(draft));
        state->commitFileRename();
        EXPECT_EQ(state->fileURL(), screenshot);
        EXPECT_FALSE(state->isRenamingFile());
        EXPECT_FALSE(state->saveMessage());
    }
    EXPECT_TRUE(context.renamedFiles.isEmpty());
    EXPECT_TRUE(context.savedFiles.isEmpty());

    // A file without an extension keeps having none.
    const QString bare = writeFile(context.screenshotFolder() + QStringLiteral("/Bare"), "bytes");
    // Committed without beginFileRename: setting the draft directly is enough for the rename.
    const auto bareState = context.makeState(bare);
    bareState->setFilenameDraft(QStringLiteral("Renamed"));
    bareState->commitFileRename();
    // No extension is appended to a name that had none.
    EXPECT_EQ(bareState->fileURL(), context.screenshotFolder() + QStringLiteral("/Renamed"));
}

// The screenshot is deleted first so the move fails; the system's error is logged, the state keeps
// its old path and records nothing, and editing still ends.
TEST_F(EditorExport, AFailedRenameKeepsEverything)
{
    QFile::remove(screenshot);
    StandardErrorCapture errors;
    state->beginFileRename();
    state->setFilenameDraft(QStringLiteral("Elsewhere"));
    state->commitFileRename();
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Rename failed"));
    EXPECT_TRUE(errors.text().contains("Failed to rename screenshot from editor: No such file or directory"))
        << errors.text().constData();
    EXPECT_EQ(state->fileURL(), screenshot);
    EXPECT_TRUE(context.renamedFiles.isEmpty());
    EXPECT_TRUE(context.savedFiles.isEmpty());
    EXPECT_FALSE(state->isRenamingFile());
}
