// The screenshot file under the editor is the user's: the editor writes it only where it opened it,
// reads it without ever blocking or growing without end, never writes over another program's
// change, and renames it only to a visible name of printable characters.
#include "Editor/Commands/CropCommand.h"
#include "Editor/Document/ScreenshotFileBytes.h"
#include "EditorTestContext.h"
#include "HostileFiles.h"
#include "OrriloPlatform/Files/TypedFileName.h"
#include "StandardErrorCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Puts `bytes` at the path in one step, as another program saving the file does.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    const QString staged = path + QStringLiteral(".staged");
    writeFile(staged, bytes);
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(staged, path));
}

// Puts a symbolic link to `target` at the path.
void replaceWithLink(const QString& path, const QString& target)
{
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
}

class EditorFileSafety : public ::testing::Test
{
protected:
    EditorFileSafety()
    {
        screenshot = writeQuadrantPng(folder() + QStringLiteral("/Shot.png"), QSize(200, 100));
        original = readFile(screenshot);
        state = context.makeState(screenshot);
    }

    QString folder() const { return context.screenshotFolder(); }
    QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }

    // The left half cut out and written over the file: one undo step (its save is forgotten).
    void cropLeftHalf()
    {
        state->crop().applyCrop({0, 0}, {0.5, 1});
        ASSERT_EQ(state->saveMessage(), QStringLiteral("Cropped"));
        cropped = readFile(screenshot);
        ASSERT_NE(cropped, original);
        context.savedFiles.clear();
    }

    void draw()
    {
        state->pushUndoSnapshot();
        state->setAnnotations(state->annotations()
                              + QList<EditorAnnotation>{makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.6, 0.6})});
    }

    EditorTestContext context;
    QString screenshot;
    QByteArray original;
    QByteArray cropped;
    std::unique_ptr<EditorState> state;
};

} // namespace

TEST_F(EditorFileSafety, UndoRedoAndCropNeverWriteThroughALinkPutInTheScreenshotsPlace)
{
    const QByteArray linkRefused("the file was replaced by a symbolic link\n");

    // Undo, with a link to a file holding the very bytes the editor left.
    cropLeftHalf();
    const QString lookalike = writeFile(file(QStringLiteral("lookalike.png")), cropped);
    replaceWithLink(screenshot, lookalike);
    {
        StandardErrorCapture errors;
        state->performUndo();
        EXPECT_TRUE(errors.text().contains("Failed to restore editor snapshot: " + linkRefused))
            << errors.text().constData();
    }
    EXPECT_EQ(readFile(lookalike), cropped);
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_TRUE(context.savedFiles.isEmpty());

    // Undo, with a link to a text file of the user's.
    const QString notes = writeFile(file(QStringLiteral("notes.txt")), "keep me\n");
    replaceWithLink(screenshot, notes);
    state->performUndo();
    EXPECT_EQ(readFile(notes), QByteArray("keep me\n"));

    // Redo, with a link to a file holding the bytes the undo left.
    screenshot = writeQuadrantPng(file(QStringLiteral("Second.png")), QSize(200, 100));
    original = readFile(screenshot);
    state = context.makeState(screenshot);
    cropLeftHalf();
    state->performUndo();
    ASSERT_EQ(readFile(screenshot), original);
    const QString copy = writeFile(file(QStringLiteral("copy.png")), original);
    replaceWithLink(screenshot, copy);
    {
        StandardErrorCapture errors;
        state->performRedo();
        EXPECT_TRUE(errors.text().contains("Failed to restore editor snapshot: " + linkRefused))
            << errors.text().constData();
    }
    EXPECT_EQ(readFile(copy), original);
    EXPECT_EQ(state->redoStack().size(), 1);

    // A crop reads through the link but does not write through it.
    {
        StandardErrorCapture errors;
        state->crop().applyCrop({0, 0}, {0.5, 0.5});
        EXPECT_TRUE(errors.text().contains("Failed to crop screenshot: " + linkRefused)) << errors.text().constData();
    }
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Crop failed"));
    EXPECT_EQ(readFile(copy), original);
    EXPECT_TRUE(QFileInfo(screenshot).isSymLink());
}

TEST_F(EditorFileSafety, AScreenshotOpenedThroughALinkIsWrittenThroughItWhileItPointsWhereItDid)
{
    const QString target = writeQuadrantPng(file(QStringLiteral("target.png")), QSize(200, 100));
    const QString link = file(QStringLiteral("Linked.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("target.png"), link));
    const QByteArray before = readFile(target);
    state = context.makeState(link);

    state->crop().applyCrop({0, 0}, {0.5, 1});
    ASSERT_EQ(state->saveMessage(), QStringLiteral("Cropped"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QImage(target).size(), QSize(100, 100));
    state->performUndo();
    EXPECT_EQ(readFile(target), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Pointed at another file since: no longer written through.
    const QString other = writeFile(file(QStringLiteral("other.png")), before);
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(QStringLiteral("other.png"), link));
    StandardErrorCapture errors;
    state->performRedo();
    EXPECT_TRUE(
        errors.text().contains("Failed to restore editor snapshot: the symbolic link points to another file now\n"))
        << errors.text().constData();
    EXPECT_EQ(readFile(other), before);
}

// A FIFO, a link to /dev/zero or a file larger than any screenshot put in the file's place reads
// as unreadable at once: the editor neither waits for a writer nor reads without end.
TEST_F(EditorFileSafety, AFifoADeviceOrAHugeFileInTheScreenshotsPlaceReadsAsUnreadableAtOnce)
{
    const struct
    {
        const char* name;
        std::function<QString(const QString&)> make;
        bool tooLarge;
    } cases[] = {
        {"FIFO", [](const QString& path) { return HostileFiles::fifo(path); }, false},
        {"link to /dev/zero", [](const QString& path) { return HostileFiles::linkToDevZero(path); }, false},
        {"sparse file past the read bound",
         [](const QString& path) { return HostileFiles::sparseFile(path, ScreenshotFileBytes::maximumSize + 1); },
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = writeQuadrantPng(file(QStringLiteral("Hostile.png")), QSize(200, 100));
        const std::unique_ptr<EditorState> editor = context.makeState(path);
        editor->pushUndoSnapshot();
        ASSERT_TRUE(editor->screenshotImage().has_value());
        QFile::remove(path);
        testCase.make(path);

        std::optional<LoadedImage> image;
        bool tooLarge = false;
        const QStringList fifos = QFileInfo(path).isSymLink() ? QStringList() : QStringList{path};
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
            [&] {
                editor->pushUndoSnapshot();
                editor->performUndo();
                image = editor->screenshotImage();
                tooLarge = editor->isScreenshotTooLarge();
            },
            fifos));
        EXPECT_FALSE(image.has_value());
        EXPECT_EQ(tooLarge, testCase.tooLarge);
        // Nothing could be read, so nothing was recorded or consumed.
        EXPECT_EQ(editor->undoStack().size(), 1);
        EXPECT_TRUE(editor->redoStack().isEmpty());
        QFile::remove(path);
    }
}

TEST_F(EditorFileSafety, UndoAndRedoLeaveAFileAnotherProgramChanged)
{
    const QByteArray newer = readFile(
        writeTestPng(context.environment().path(QStringLiteral("newer.png")), QSize(300, 200), QColor(200, 40, 40)));
    const QByteArray changedByAnother("Failed to restore editor snapshot: the file was changed by another program\n");

    // After a drawing: the annotations step back, the newer file stays.
    draw();
    replaceFile(screenshot, newer);
    {
        StandardErrorCapture errors;
        state->performUndo();
        EXPECT_TRUE(errors.text().contains(changedByAnother)) << errors.text().constData();
    }
    EXPECT_EQ(readFile(screenshot), newer);
    EXPECT_TRUE(state->annotations().isEmpty());
    state->performRedo();
    EXPECT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(readFile(screenshot), newer);
    EXPECT_TRUE(context.savedFiles.isEmpty());

    // After a crop: the pre-crop bytes are not written over the newer file.
    state->setAnnotations({});
    cropLeftHalf();
    replaceFile(screenshot, original);
    {
        StandardErrorCapture errors;
        state->performUndo();
        EXPECT_TRUE(errors.text().contains(changedByAnother)) << errors.text().constData();
    }
    EXPECT_EQ(readFile(screenshot), original);
    EXPECT_TRUE(context.savedFiles.isEmpty());
}

TEST_F(EditorFileSafety, OnlyTheStepsThatFollowAnotherProgramsChangeAreWrittenBack)
{
    // Crop, another program saves, crop again: undoing the second crop writes; the first does not.
    cropLeftHalf();
    const QByteArray newer = readFile(
        writeTestPng(context.environment().path(QStringLiteral("newer.png")), QSize(300, 200), QColor(200, 40, 40)));
    replaceFile(screenshot, newer);
    cropLeftHalf();
    state->performUndo();
    EXPECT_EQ(readFile(screenshot), newer);
    StandardErrorCapture errors;
    state->performUndo();
    EXPECT_TRUE(errors.text().contains("the file was changed by another program")) << errors.text().constData();
    EXPECT_EQ(readFile(screenshot), newer);
}

TEST_F(EditorFileSafety, AnImageBeyondTheDecodeLimitIsTooLargeToEdit)
{
    const int saved = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // 1 MB: 1200 x 600 pixels take 2.9 MB decoded
    const QString large = writeTestPng(file(QStringLiteral("Large.png")), QSize(1200, 600));
    const auto largeState = context.makeState(large);
    EXPECT_TRUE(largeState->isScreenshotTooLarge());
    EXPECT_FALSE(largeState->screenshotImage().has_value());
    EXPECT_FALSE(state->isScreenshotTooLarge());
    const auto brokenState = context.makeState(writeFile(file(QStringLiteral("Broken.png")), "not an image"));
    EXPECT_FALSE(brokenState->isScreenshotTooLarge());
    QImageReader::setAllocationLimit(saved);
}

TEST(TypedFileName, ControlCharactersBecomeOneSpaceDirectionalMarksAndLeadingDotsGo)
{
    const struct
    {
        QString typed;
        QString cleaned;
    } cases[] = {
        {QStringLiteral("  a/b:c \n"), QStringLiteral("a-b-c")},
        {QStringLiteral("line1\nline2"), QStringLiteral("line1 line2")},
        {QStringLiteral("line1\r\n\tline2"), QStringLiteral("line1 line2")},
        {QStringLiteral("bell\aescape\x1b[31m"), QStringLiteral("bell escape [31m")},
        {QStringLiteral("cut\0short"), QStringLiteral("cut short")},
        {QStringLiteral("del\x7f and c1\u0085\u009b"), QStringLiteral("del  and c1")},
        {QStringLiteral("\x01\x02 name \x03"), QStringLiteral("name")},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral(" \x01. "), QString()},
        {QStringLiteral("..hidden"), QStringLiteral("hidden")},
        {QStringLiteral(".config.png"), QStringLiteral("config.png")},
        {QStringLiteral("v1.2"), QStringLiteral("v1.2")},
        // Directional formatting goes without a trace, so that no name can pass for another extension.
        {QStringLiteral("multi line name\u202Egnp.exe"), QStringLiteral("multi line namegnp.exe")},
        {QStringLiteral("a\u200Eb\u200Fc\u061Cd\u202Ae\u202Bf\u202Cg\u202Dh\u2066i\u2067j\u2068k\u2069l"),
         QStringLiteral("abcdefghijkl")},
        {QStringLiteral("\u2067 name \u2069"), QStringLiteral("name")},
        {QStringLiteral("\u202E.hidden"), QStringLiteral("hidden")},
        {QStringLiteral(" \u202E\u200F "), QString()},
        {QStringLiteral("\u202E\n\u202Dtwo"), QStringLiteral("two")},
        {QStringLiteral("zero\u200Bwidth \u05D0\u05D1"), QStringLiteral("zero\u200Bwidth \u05D0\u05D1")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.typed.toStdString());
        EXPECT_EQ(TypedFileName::cleaned(testCase.typed), testCase.cleaned);
    }
}

TEST_F(EditorFileSafety, RenamesNeverKeepControlCharactersOrHideTheFile)
{
    QSignalSpy titles(state.get(), &EditorState::windowTitleRequested);
    state->beginFileRename();
    state->setFilenameDraft(QStringLiteral("line1\nline2\a"));
    state->commitFileRename();
    EXPECT_EQ(state->fileURL(), file(QStringLiteral("line1 line2.png")));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("line1 line2.png"))));
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles.first().first().toString(), QStringLiteral("Edit line1 line2.png"));

    for (const QString& draft : {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("\x1b")}) {
        SCOPED_TRACE(draft.toStdString());
        state->beginFileRename();
        state->setFilenameDraft(draft);
        state->commitFileRename();
        EXPECT_EQ(state->fileURL(), file(QStringLiteral("line1 line2.png")));
        EXPECT_FALSE(state->isRenamingFile());
    }
    state->setFilenameDraft(QStringLiteral("..secret"));
    state->commitFileRename();
    EXPECT_EQ(state->fileURL(), file(QStringLiteral("secret.png")));
    EXPECT_EQ(context.renamedFiles.size(), 2);
}
