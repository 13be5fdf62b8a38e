// The rename popover and the action group's commands: renaming through the field (sanitised, never
// overwriting), cancelling, zoom steps and the colour of status texts.
#include "Editor/Interaction/CanvasZoom.h"
#include "TextViewsFixture.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionCommands.h"
#include "UI/Editor/Views/Toolbar/Actions/RenamePopoverView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture with its own screenshot file and a rename view on the fixture's
// state; the view is shown and only then is the rename begun, after which settle lets it fill the
// field and take focus.
class RenameTest : public ::testing::Test
{
protected:
    RenameTest()
    {
        view = std::make_unique<RenamePopoverView>(*fixture.state);
        view->show();
        fixture.state->beginFileRename();
        TextViewsFixture::settle();
    }

    // Selecting all first makes the typed text replace the current name.
    void type(const QString& name)
    {
        view->field()->selectAll();
        QTest::keyClicks(view->field(), name);
    }

    QString folder() const { return QFileInfo(fixture.screenshotPath).absolutePath(); }

    TextViewsFixture fixture;
    // Declared after fixture, so the view is destroyed while the state it was built on is still
    // alive.
    std::unique_ptr<RenamePopoverView> view;
};

} // namespace

TEST_F(RenameTest, ReturnRenamesTheFileAndSanitisesTheName)
{
    // The field holds the name without its extension, which sits in the separate label.
    EXPECT_EQ(view->field()->text(), "Shot");
    EXPECT_EQ(view->extensionLabel()->text(), ".png");
    EXPECT_TRUE(view->field()->hasFocus());
    // Worked: "  Q3: plan/draft  " is trimmed and ':' and '/' become '-', giving "Q3-
    // plan-draft.png" in the same folder.
    type(QStringLiteral("  Q3: plan/draft  "));
    QTest::keyClick(view->field(), Qt::Key_Return);
    const QString renamed = folder() + QStringLiteral("/Q3- plan-draft.png");
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(fixture.screenshotPath));
    EXPECT_EQ(fixture.state->fileURL(), renamed);
    EXPECT_EQ(fixture.state->saveMessage(), QStringLiteral("Renamed"));
    EXPECT_FALSE(fixture.state->isRenamingFile());
    ASSERT_EQ(fixture.context.renamedFiles.size(), 1);
    // The context logs each rename as a pair whose second entry is the new path.
    EXPECT_EQ(fixture.context.renamedFiles.front().second, renamed);
}

TEST_F(RenameTest, ATakenNameGetsANumberAndNothingIsOverwritten)
{
    // An existing red 10 x 10 file holds the name; the rename gets " 2" added, and the red pixel
    // shows the old file was not overwritten. The Save button finishes like Return.
    const QString taken = writeTestPng(folder() + QStringLiteral("/Taken.png"), QSize(10, 10), Qt::red);
    type(QStringLiteral("Taken"));
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/Taken 2.png")));
    EXPECT_EQ(QImage(taken).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(fixture.state->fileURL(), folder() + QStringLiteral("/Taken 2.png"));
}

TEST_F(RenameTest, EmptyNamesEscapeAndCancelLeaveTheFileAlone)
{
    struct Case
    {
        const char* name;
        std::function<void(RenamePopoverView&)> finish;
    };
    const Case cases[] = {
        {"   ", [](RenamePopoverView& v) { QTest::keyClick(v.field(), Qt::Key_Return); }},
        {"Other", [](RenamePopoverView& v) { QTest::keyClick(v.field(), Qt::Key_Escape); }},
        {"Other", [](RenamePopoverView& v) { QTest::mouseClick(v.cancelButton(), Qt::LeftButton); }},
    };
    // Each case begins a new rename, since every finish ends the one before. A name of only spaces
    // ends the rename just like Escape and Cancel: no file change, an empty draft and no status
    // message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.state->beginFileRename();
        TextViewsFixture::settle();
        type(QString::fromLatin1(c.name));
        c.finish(*view);
        EXPECT_FALSE(fixture.state->isRenamingFile());
        EXPECT_TRUE(fixture.state->filenameDraft().isEmpty());
        EXPECT_TRUE(QFile::exists(fixture.screenshotPath));
        EXPECT_EQ(fixture.state->fileURL(), fixture.screenshotPath);
        EXPECT_FALSE(fixture.state->saveMessage());
    }
}

TEST_F(RenameTest, ARenameAfterTheFileMovedAwayReportsTheFailure)
{
    // Moves the file one folder up, so the state still points at a path that no longer exists.
    const QString elsewhere = fixture.context.screenshotFolder() + QStringLiteral("/../moved.png");
    ASSERT_TRUE(QFile::rename(fixture.screenshotPath, elsewhere));
    type(QStringLiteral("New name"));
    QTest::keyClick(view->field(), Qt::Key_Return);
    EXPECT_EQ(fixture.state->saveMessage(), QStringLiteral("Rename failed"));
    // The failed rename neither moves the file back nor creates one under the new name.
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/New name.png")));
}

TEST(RenamePopover, AFileWithoutExtensionShowsNoneAndGetsNone)
{
    TextViewsFixture fixture;
    // A copy named "Capture" has no extension; a second state from the same context opens it
    // beside the fixture's own, and the new name gets no extension either.
    const QString bare = fixture.context.screenshotFolder() + QStringLiteral("/Capture");
    ASSERT_TRUE(QFile::copy(fixture.screenshotPath, bare));
    auto state = fixture.context.makeState(bare);
    RenamePopoverView view(*state);
    view.show();
    state->beginFileRename();
    TextViewsFixture::settle();
    EXPECT_FALSE(view.extensionLabel()->isVisible());
    view.field()->selectAll();
    QTest::keyClicks(view.field(), "Renamed capture");
    QTest::keyClick(view.field(), Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(fixture.context.screenshotFolder() + QStringLiteral("/Renamed capture")));
}

// Calls the commands directly on the state, with no buttons involved.
TEST(EditorActions, ZoomStepsStopAtTheLimits)
{
    TextViewsFixture fixture;
    EditorState& state = *fixture.state;
    QStringList shown;
    for (int step = 0; step < 5; ++step) {
        EXPECT_TRUE(EditorActionCommands::canZoomOut(state));
        EditorActionCommands::zoomOut(state);
        shown << state.zoomPercentageLabel();
    }
    EXPECT_EQ(shown.join(' '), "87% 76% 66% 57% 50%");
    EXPECT_FALSE(EditorActionCommands::canZoomOut(state));
    EditorActionCommands::zoomIn(state);
    EXPECT_EQ(state.zoomPercentageLabel(), "57%");
    EXPECT_TRUE(EditorActionCommands::canZoomOut(state));

    // Resets to 100%, then zooms in until canZoomIn refuses: ten steps of about 1.15, the last
    // held at 400%.
    state.zoom().setCanvasZoom(1.0);
    shown.clear();
    while (EditorActionCommands::canZoomIn(state)) {
        EditorActionCommands::zoomIn(state);
        shown << state.zoomPercentageLabel();
    }
    EXPECT_EQ(shown.join(' '), "115% 132% 152% 175% 201% 231% 266% 306% 352% 400%");
}

TEST(EditorActions, SuccessMessagesAreGreenAndFailuresRed)
{
    // Every success text maps to one colour and every failure text to another; each check prints
    // its text when it fails.
    for (const char* success : {"Renamed", "Cropped", "Downloaded"})
        EXPECT_EQ(EditorActionCommands::statusColor(QString::fromLatin1(success)), QColor(52, 199, 89)) << success;
    for (const char* failure : {"Rename failed", "Crop failed", "Download failed"})
        EXPECT_EQ(EditorActionCommands::statusColor(QString::fromLatin1(failure)), QColor(255, 59, 48)) << failure;
}
