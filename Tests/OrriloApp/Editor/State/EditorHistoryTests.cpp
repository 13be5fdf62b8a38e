/*
 * Tests drive the undo and redo history of an EditorState built over a 64x48 PNG, tracing how
 * snapshots restore annotations, background settings and, after a rewrite, the file's earlier
 * bytes. addAnnotation pushes a snapshot before each change, and rewriteFile records the snapshot
 * taken before new bytes replace the file. Writes made by undo or redo appear in the context's
 * savedFiles; failed writes are reported on standard error and leave both stacks, the file and the
 * annotations as they were. Further tests cover the 100-step cap, a removed file and the sharing
 * of one byte buffer between snapshots of an unchanged file.
 */
#include "EditorTestContext.h"
#include "StandardErrorCapture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A horizontal line across the image at normalized height y, so calls with different y give
// distinct annotations.
EditorAnnotation line(double y)
{
    EditorAnnotation annotation;
    annotation.tool = EditorTool::line;
    annotation.start = QPointF(0.1, y);
    annotation.end = QPointF(0.9, y);
    return annotation;
}

// An edit as the editor makes one: a snapshot, then the change.
void addAnnotation(EditorState& state, const EditorAnnotation& annotation)
{
    state.pushUndoSnapshot();
    QList<EditorAnnotation> annotations = state.annotations();
    annotations.append(annotation);
    state.setAnnotations(annotations);
}

// What a crop does to the history: new bytes written over the file, the snapshot before them
// recorded with the bytes left, no annotations.
void rewriteFile(EditorState& state, const QByteArray& bytes)
{
    // Captured before the write, so the recorded snapshot holds the file's earlier bytes for undo
    // to put back.
    std::optional<EditorSnapshot> before = state.captureSnapshot();
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(state.rewriteScreenshot(bytes, nullptr));
    // Stores the bytes the file holds after this step alongside the snapshot.
    before->fileBytesLeft = bytes;
    state.recordUndoSnapshot(*before);
    state.setAnnotations({});
    // As after any new edit, nothing redoable is kept once the file has changed.
    state.clearRedoStack();
}

QStringList hiddenTemporaryFiles(const QString& folder)
{
    // Lists hidden files matching the editor's temporary-file pattern; tests expect none left
    // after a write succeeds or fails.
    return QDir(folder).entryList({QStringLiteral(".orrilo-edit-*")}, QDir::Files | QDir::Hidden);
}

class EditorHistory : public ::testing::Test
{
protected:
    EditorHistory()
    {
        screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(64, 48));
        original = readFile(screenshot);
        state = context.makeState(screenshot);
    }

    EditorTestContext context;
    QString screenshot;
    QByteArray original;
    std::unique_ptr<EditorState> state;
};

} // namespace

TEST_F(EditorHistory, UndoAndRedoWithEmptyStacksDoNothing)
{
    // With both stacks empty, undo and redo push nothing and write no file.
    state->performUndo();
    state->performRedo();
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_TRUE(state->redoStack().isEmpty());
    EXPECT_TRUE(context.savedFiles.isEmpty());
}

TEST_F(EditorHistory, UndoingADrawingLeavesTheFileAlone)
{
    const EditorAnnotation drawn = line(0.5);
    addAnnotation(*state, drawn);
    state->setSelectedAnnotationID(drawn.id);
    state->setSelectedAnnotationIDs({drawn.id});

    // Undoing an annotation changes only the annotations: the file bytes match the original and
    // savedFiles stays empty.
    state->performUndo();
    EXPECT_TRUE(state->annotations().isEmpty());
    EXPECT_EQ(state->redoStack().size(), 1);
    EXPECT_EQ(readFile(screenshot), original);
    EXPECT_TRUE(context.savedFiles.isEmpty());
    // The selection stays; it simply names nothing now.
    EXPECT_EQ(state->selectedAnnotationID(), drawn.id);
    EXPECT_FALSE(state->selectedAnnotation());

    state->performRedo();
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(state->annotations().first().id, drawn.id);
    EXPECT_TRUE(state->redoStack().isEmpty());

    // A new edit after an undo drops what could have been redone.
    state->performUndo();
    addAnnotation(*state, line(0.2));
    EXPECT_TRUE(state->redoStack().isEmpty());
}

TEST_F(EditorHistory, KeepsTheLatestHundredSteps)
{
    // 101 edits produce snapshots holding 0 to 100 annotations; the cap drops the oldest (0
    // annotations), so undoing all 100 steps leaves one annotation.
    for (int step = 0; step < 101; ++step)
        addAnnotation(*state, line(step / 200.0));
    EXPECT_EQ(state->undoStack().size(), 100);
    // The oldest reachable state already holds the first annotation.
    while (!state->undoStack().isEmpty())
        state->performUndo();
    EXPECT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(state->redoStack().size(), 100);
}

TEST_F(EditorHistory, UndoOfARewriteWritesTheEarlierBytesBack)
{
    addAnnotation(*state, line(0.5));
    const QByteArray cropped =
        readFile(writeTestPng(context.environment().path(QStringLiteral("c.png")), QSize(20, 10)));
    rewriteFile(*state, cropped);
    ASSERT_EQ(readFile(screenshot), cropped);

    // Undoing the rewrite writes the original bytes back, adding the screenshot path once to
    // savedFiles, and restores the one annotation from before the crop.
    state->performUndo();
    EXPECT_EQ(readFile(screenshot), original);
    EXPECT_EQ(context.savedFiles, QStringList({screenshot}));
    EXPECT_EQ(state->annotations().size(), 1);

    state->performRedo();
    EXPECT_EQ(readFile(screenshot), cropped);
    EXPECT_EQ(context.savedFiles, QStringList({screenshot, screenshot}));
    EXPECT_TRUE(state->annotations().isEmpty());
    // Redo writes the file a second time; neither write leaves a temporary file behind.
    EXPECT_TRUE(hiddenTemporaryFiles(context.screenshotFolder()).isEmpty());
}

TEST_F(EditorHistory, UndoReturnsTheBackgroundSettingsOfItsSnapshot)
{
    state->setBackgroundAutoStyleEnabled(false);
    addAnnotation(*state, line(0.5));
    state->setBackgroundEnabled(true);
    state->setSelectedBackgroundPresetID(7);
    state->setCanvasPadding(60);
    state->setImplicitBackgroundAmount(0.8);
    state->setImplicitBackgroundEnabled(false);
    state->setContentCornerRadius(12);
    state->setContentShadowAmount(0.5);

    // The snapshot was taken in addAnnotation before any setter, so undo returns every value to
    // what it was then: background off, preset 1, padding 44, amount 0.36, implicit background on,
    // radius 0, shadow 0.
    state->performUndo();
    EXPECT_FALSE(state->backgroundEnabled());
    EXPECT_FALSE(state->backgroundAutoStyleEnabled());
    EXPECT_EQ(state->selectedBackgroundPresetID(), 1);
    EXPECT_EQ(state->canvasPadding(), 44);
    EXPECT_EQ(state->implicitBackgroundAmount(), 0.36);
    EXPECT_TRUE(state->implicitBackgroundEnabled());
    EXPECT_EQ(state->contentCornerRadius(), 0);
    EXPECT_EQ(state->contentShadowAmount(), 0);

    state->performRedo();
    EXPECT_TRUE(state->backgroundEnabled());
    EXPECT_EQ(state->selectedBackgroundPresetID(), 7);
    EXPECT_EQ(state->canvasPadding(), 60);
    EXPECT_EQ(state->contentShadowAmount(), 0.5);
}

TEST_F(EditorHistory, RestoringEndsExactlyAsRecordedWhateverTheSwitchesDo)
{
    // Recorded: background off, automatic style on. Current: background on, automatic style off.
    addAnnotation(*state, line(0.5));
    state->setBackgroundEnabled(true);
    state->setBackgroundAutoStyleEnabled(false);
    state->setCanvasPadding(70);
    state->performUndo();
    // Turning the automatic style back on would switch the background on; the snapshot wins.
    EXPECT_TRUE(state->backgroundAutoStyleEnabled());
    EXPECT_FALSE(state->backgroundEnabled());
    EXPECT_EQ(state->canvasPadding(), 44);
}

TEST_F(EditorHistory, AFailedWriteChangesNothingAndSaysWhy)
{
    addAnnotation(*state, line(0.5));
    const QByteArray cropped =
        readFile(writeTestPng(context.environment().path(QStringLiteral("c.png")), QSize(20, 10)));
    ASSERT_LT(cropped.size(), original.size());
    rewriteFile(*state, cropped);

    {
        // The original bytes no longer fit: the write back fails part way.
        const FileSizeLimit limit(cropped.size() + 1);
        StandardErrorCapture errors;
        // Writing the original bytes back needs more space than the limit allows.
        state->performUndo();
        EXPECT_TRUE(errors.text().contains("Failed to restore editor snapshot: File too large"))
            << errors.text().constData();
    }
    EXPECT_EQ(readFile(screenshot), cropped);
    EXPECT_TRUE(state->annotations().isEmpty());
    // The undo is refused whole: both snapshots, for the annotation and the rewrite, stay on the
    // undo stack and nothing moves to redo.
    EXPECT_EQ(state->undoStack().size(), 2);
    EXPECT_TRUE(state->redoStack().isEmpty());
    EXPECT_TRUE(context.savedFiles.isEmpty());
    EXPECT_TRUE(hiddenTemporaryFiles(context.screenshotFolder()).isEmpty());

    // Once the file can be written again, the same undo goes through.
    state->performUndo();
    EXPECT_EQ(readFile(screenshot), original);
    EXPECT_EQ(state->annotations().size(), 1);
}

TEST_F(EditorHistory, AReadOnlyFileIsNotRewritten)
{
    // Skipped where permission bits do not stop the process from writing, such as when running as
    // the superuser.
    if (!permissionsApply())
        GTEST_SKIP() << "file permissions do not bind the superuser";
    addAnnotation(*state, line(0.5));
    const QByteArray cropped =
        readFile(writeTestPng(context.environment().path(QStringLiteral("c.png")), QSize(20, 10)));
    rewriteFile(*state, cropped);
    // Owner and group may read but not write, so writing the earlier bytes back is refused.
    QFile::setPermissions(screenshot, QFile::ReadOwner | QFile::ReadGroup);

    StandardErrorCapture errors;
    state->performUndo();
    EXPECT_TRUE(errors.text().contains("Failed to restore editor snapshot: Permission denied"))
        << errors.text().constData();
    EXPECT_EQ(readFile(screenshot), cropped);
    EXPECT_EQ(state->undoStack().size(), 2);
}

TEST_F(EditorHistory, AVanishedFileLeavesBothStacksAsTheyWere)
{
    addAnnotation(*state, line(0.5));
    addAnnotation(*state, line(0.6));
    state->performUndo();
    // With the file gone, the second undo and the redo that follows both change nothing, leaving
    // one step on each stack.
    ASSERT_TRUE(QFile::remove(screenshot));

    state->performUndo();
    state->performRedo();
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_EQ(state->redoStack().size(), 1);
    EXPECT_EQ(state->annotations().size(), 1);
    // An edit on a vanished file cannot be recorded; the history stays as it was.
    state->pushUndoSnapshot();
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_EQ(state->redoStack().size(), 1);
}

TEST_F(EditorHistory, SnapshotsOfAnUnchangedFileShareItsBytes)
{
    for (int step = 0; step < 100; ++step)
        addAnnotation(*state, line(step / 100.0));
    // Each of the 100 snapshots points at the same buffer, since the file bytes did not change
    // between edits.
    const char* shared = state->undoStack().first().imageData.constData();
    for (const EditorSnapshot& snapshot : state->undoStack())
        EXPECT_EQ(snapshot.imageData.constData(), shared);
    EXPECT_EQ(state->undoStack().first().imageData, original);

    // New bytes after a rewrite, the earlier snapshots keep theirs.
    const QByteArray cropped =
        readFile(writeTestPng(context.environment().path(QStringLiteral("c.png")), QSize(20, 10)));
    rewriteFile(*state, cropped);
    addAnnotation(*state, line(0.5));
    EXPECT_EQ(state->undoStack().last().imageData, cropped);
    // The snapshot before the rewrite still points at the original shared buffer, while the newest
    // holds the cropped bytes.
    EXPECT_EQ(state->undoStack()[state->undoStack().size() - 2].imageData.constData(), shared);
    // Stepping back over the rewrite keeps sharing: the redo entries hold one copy of the cropped
    // bytes, and the file written back reads as the original copy.
    state->performUndo();
    state->performUndo();
    ASSERT_EQ(state->redoStack().size(), 2);
    // The two redo entries share one buffer of the cropped bytes, and capturing the file after
    // writing the original back reuses the original shared buffer.
    EXPECT_EQ(state->redoStack()[0].imageData.constData(), state->redoStack()[1].imageData.constData());
    EXPECT_EQ(state->captureSnapshot()->imageData.constData(), shared);
}
