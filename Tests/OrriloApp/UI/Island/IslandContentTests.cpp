/*
 * Shows the real island through IslandContentFixture and drives it with QTest mouse and key
 * events, then checks widgets, the store and the files in the library folder. ContentFixture adds
 * a screenshot, waits for its thumbnail, shows the island and waits until its panel is the key
 * window, so that key presses reach the island. The tests cover clicks on the preview, press looks
 * and the cursor balance, drag-out sessions, unreadable files, renaming in the file-name row, the
 * empty and folder-access states, the thumbnail strip, the hide countdown during a rename and
 * spoken notices. Several tests rely on order: a rename must have the keyboard before keys are
 * pressed, and waits let queued thumbnails and timers run.
 */
#include "IslandContentFixture.h"
#include "OrriloPlatform/Windows/QuickLookPanel.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/CursorStack.h"
#include "UI/Common/ElidedLabel.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Common/TooltipBubbleView.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Island/Controls/ToolbarGlyphButton.h"
#include "UI/Island/IslandItemDrag.h"
#include "UI/Island/IslandOverlayController.h"
#include "UI/Island/MetaRow/MetaRow.h"
#include "UI/Island/MetaRow/RenameField.h"
#include "UI/Island/Preview/EmptyStateDetails.h"
#include "UI/Island/Preview/FolderAccessButton.h"
#include "UI/Island/Preview/FolderAccessRecoveryView.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown island with one screenshot (or more), the keyboard on the island.
struct ContentFixture : IslandContentFixture
{
    // Path of the screenshot the constructor added; empty when the fixture is built with an empty
    // name.
    QString shot;

    // The steps run in order: thumbnails are rendered and their queued delivery processed before
    // show, so the preview opens with its picture, then the wait for key window lets press() reach
    // the island.
    explicit ContentFixture(const QString& name = QStringLiteral("Screen Shot.png"))
    {
        // An empty name leaves the library empty, which the empty-state tests use.
        if (!name.isEmpty())
            shot = addScreenshot(name);
        store().waitForThumbnailRendering();
        QCoreApplication::processEvents();
        controller->show(std::nullopt);
        QTest::qWaitFor([this] { return panel().isKeyWindow(); });
    }

    MetaRow& row() { return *root().metaRow(); }
    QPoint cardCentre() { return preview().cardRect().center().toPoint(); }
    // Keys go to the panel's window, so the island's own key handling sees them as a user's would,
    // whatever widget has focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(panel().windowHandle(), key, modifiers);
    }
    // Text goes straight to the name field, not through the panel.
    void typeText(const QString& text) { QTest::keyClicks(row().nameField(), text); }
    // Both focus and visibility are needed: a hidden field could keep focus after closing.
    bool fieldHasKeyboard() { return panel().focusWidget() == row().nameField() && row().nameField()->isVisible(); }
    // Double-clicks near the label's left edge and waits for the field; tests that need the field
    // ASSERT on fieldHasKeyboard afterwards.
    void startRenameByDoubleClick()
    {
        QTest::mouseDClick(row().nameLabel(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWaitFor([this] { return fieldHasKeyboard(); });
    }
    // Files only, sorted by name, so expected lists are written in alphabetical order.
    QStringList files() const { return QDir(library.folder).entryList(QDir::Files, QDir::Name); }
};

// Sends a synthetic enter event at (2, 2), so hover-driven widgets react without moving the real
// pointer.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &enter);
}

// The matching leave event, so hover state set by hover() can be cleared.
void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(IslandPreview, AClickPreviewsTheFileAndADoubleClickOpensTheEditor)
{
    ContentFixture fixture;
    MainPreview& preview = fixture.preview();
    // A single click at the card's centre opens the shared Quick Look panel on the shown file.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, fixture.cardCentre());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QuickLookPanel::sharedPanelExists() && QuickLookPanel::sharedPanel()->isPanelVisible(); }));
    EXPECT_EQ(QuickLookPanel::sharedPanel()->currentPath(), fixture.shot);
    // Closing it first lets the later check see only what the double click did.
    QuickLookPanel::sharedPanel()->orderOut();

    // A double click opens the editor for the same file.
    QTest::mouseDClick(&preview, Qt::LeftButton, {}, fixture.cardCentre());
    ScreenshotEditorWindowController* editor = fixture.editorManager.controller(fixture.shot);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->window()->isVisible());
    // The double click is not also a click: once the click's wait has passed, no preview opened.
    ToolbarRow* toolbar = fixture.root().toolbarRow();
    // Clicking elsewhere and then waiting past the double-click interval plus 100 ms gives any
    // delayed single-click preview time to fire; it must not.
    QTest::mouseClick(toolbar, Qt::LeftButton, {}, toolbar->currentLayout().leadingGap.center().toPoint());
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(QuickLookPanel::sharedPanel()->isPanelVisible());
    editor->window()->close();

    // Outside the card (its shadow's margin) nothing happens.
    QTest::mouseDClick(&preview, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(fixture.editorManager.openFileURLs().size(), 0);
}

TEST(IslandPreview, PressingRaisesTheCardAndDimsTheIslandAndTheCursorsBalance)
{
    ContentFixture fixture;
    MainPreview& preview = fixture.preview();
    IslandOverlayRootView& root = fixture.root();
    // Depths are compared with the depth at the start, so cursors left by other code do not
    // matter.
    const int before = CursorStack::depth();

    QTest::mouseMove(&preview, fixture.cardCentre());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.gesture().isHovering(); }));
    EXPECT_EQ(CursorStack::depth(), before + 1);
    // The press gives the unpinned holding opacity 0.85, and the depth stays the same because the
    // press cursor replaces the hover one.
    QTest::mousePress(&preview, Qt::LeftButton, {}, fixture.cardCentre());
    EXPECT_TRUE(root.isPreviewHolding());
    EXPECT_NEAR(root.containerOpacity(), 0.85, 1e-9);
    EXPECT_EQ(CursorStack::depth(), before + 1);
    // The card animates to the raised scale 1.025, so the test waits for it instead of reading it
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(preview.cardScale() - 1.025) < 1e-3; }));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, fixture.cardCentre());
    EXPECT_FALSE(root.isPreviewHolding());
    // Release returns the opacity to the rest value 0.88 and the hover cursor.
    EXPECT_NEAR(root.containerOpacity(), 0.88, 1e-9);
    EXPECT_EQ(CursorStack::depth(), before + 1);

    // Hidden while pressed: the press ends and no cursor of the card is left.
    QTest::mousePress(&preview, Qt::LeftButton, {}, fixture.cardCentre());
    // Hiding mid-press must end the hold and pop every cursor the card pushed, the hover cursor
    // included.
    fixture.controller->hide(false, IslandOverlayController::hideDuration, true);
    EXPECT_FALSE(root.isPreviewHolding());
    EXPECT_EQ(CursorStack::depth(), before);
}

TEST(IslandPreview, ADragOutStaysUntilItsSessionEndsAndARefusedStartEndsAtOnce)
{
    ContentFixture fixture;
    QList<bool> reported;
    std::function<void()> endSession;
    bool accept = true;
    QList<QStringList> dragged;
    // The drag is built with a reporter that logs each dragging state, a starter that records the
    // paths, keeps the end callback and answers accept, and a button query that always says up.
    IslandItemDrag drag(
        fixture.store(), [&](bool dragging) { reported.append(dragging); },
        [&](const QList<ScreenshotItem>& items, std::function<void()> onEnded) {
            QStringList paths;
            for (const ScreenshotItem& item : items)
                paths.append(item.fileURL);
            dragged.append(paths);
            endSession = std::move(onEnded);
            return accept;
        },
        // The button is up, whatever an earlier test left in the application's own record of it:
        // a refused start is not tried again.
        [] { return false; });
    const ScreenshotItem item = *fixture.store().selectedItem();
    EXPECT_TRUE(drag.beginItemDrag(item));
    EXPECT_TRUE(drag.isExportDragging());
    EXPECT_EQ(reported, QList<bool>{true});
    EXPECT_EQ(dragged, QList<QStringList>{{fixture.shot}});
    // Ending twice reports only one false, so a repeated end from the session is ignored.
    endSession();
    endSession();
    EXPECT_FALSE(drag.isExportDragging());
    EXPECT_EQ(reported, (QList<bool>{true, false}));

    accept = false;
    // A refused start reports true and then false at once, so observers always see a begin paired
    // with an end.
    EXPECT_FALSE(drag.beginItemDrag(item));
    EXPECT_FALSE(drag.isExportDragging());
    EXPECT_EQ(reported, (QList<bool>{true, false, true, false}));
}

TEST(IslandPreview, ThePreviewRaisedByADragOutSettlesWhenItEnds)
{
    ContentFixture fixture;
    MainPreview& preview = fixture.preview();
    // The inputs are copied and isDraggingOut flipped, as the island does when a drag-out begins
    // and ends.
    MainPreview::Inputs inputs = preview.inputs();
    QTest::mousePress(&preview, Qt::LeftButton, {}, fixture.cardCentre());
    inputs.isDraggingOut = true;
    preview.setInputs(inputs);
    // The drag took the button's release: the drag-out's end finishes the press.
    inputs.isDraggingOut = false;
    preview.setInputs(inputs);
    EXPECT_FALSE(preview.gesture().isHolding());
    EXPECT_FALSE(fixture.root().isPreviewHolding());
}

TEST(IslandPreview, UnreadableScreenshotsShowThePlaceholderAndNeverStall)
{
    ContentFixture fixture{QString()};
    const QString truncated = fixture.library.folder + QStringLiteral("/Screenshot truncated.png");
    {
        const QString whole = fixture.library.makeImage(QStringLiteral("whole.png"), QSize(400, 300), Qt::blue);
        QFile file(whole);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(60);
        file.close();
        QFile::remove(whole);
        writeFile(truncated, head);
    }
    // A text file named .png, and a real image that is deleted later.
    const QString text = writeFile(fixture.library.folder + QStringLiteral("/Screenshot text.png"), "not an image");
    const QString gone = fixture.library.makeImage(QStringLiteral("Screenshot gone.png"), QSize(40, 30));
    // Each file is ingested in turn and becomes the one the name row shows, as the label check
    // confirms.
    for (const QString& path : {truncated, text, gone}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(fixture.store().ingestScreenshot(path, std::nullopt));
        fixture.store().waitForThumbnailRendering();
        QCoreApplication::processEvents();
        if (path == gone) {
            // Gone before its thumbnail: drop the one that was rendered.
            QFile::remove(gone);
            fixture.store().refreshEditedScreenshot(gone);
        }
        // waitForReads lets pending image reads finish on each poll; the deleted file may show
        // either the placeholder or its picture.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            fixture.preview().imageSource().waitForReads();
            return fixture.preview().content() == MainPreview::Content::placeholder
                   || (path == gone && fixture.preview().content() == MainPreview::Content::picture);
        }));
        EXPECT_EQ(fixture.row().nameLabel()->text(), QFileInfo(path).fileName());
        // The library is not empty, so the empty-state details stay hidden even with a
        // placeholder.
        EXPECT_FALSE(fixture.root().emptyStateDetails()->isVisible());
    }
    // Moving through them is instant and harmless.
    fixture.press(Qt::Key_Right);
    fixture.press(Qt::Key_Left);
    EXPECT_EQ(fixture.store().items().size(), 3);
}

TEST(IslandFileNameRow, ADoubleClickRenamesInPlaceKeepingTheExtension)
{
    ContentFixture fixture;
    MetaRow& row = fixture.row();
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("Screen Shot.png"));
    EXPECT_FALSE(row.timeLabel()->text().isEmpty());

    fixture.startRenameByDoubleClick();
    ASSERT_TRUE(fixture.fieldHasKeyboard());
    // The field opens with the name without its extension, and the save and cancel buttons replace
    // the label.
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("Screen Shot"));
    EXPECT_TRUE(row.saveButton()->isVisible());
    EXPECT_TRUE(row.cancelButton()->isVisible());
    EXPECT_FALSE(row.nameLabel()->isVisible());
    EXPECT_FALSE(row.capsuleRect().isEmpty());

    // The typed extension goes; the file keeps its own.
    row.nameField()->selectAll();
    fixture.typeText(QStringLiteral("Report.PNG"));
    fixture.press(Qt::Key_Return);
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("Report.png")});
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("Report.png"));
    // The island has the keyboard again: Right now moves the selection, not a text cursor.
    EXPECT_FALSE(qobject_cast<QLineEdit*>(fixture.panel().focusWidget()));

    // A taken name gets " 2"; another extension stays part of the name.
    fixture.addScreenshot(QStringLiteral("Second.png"));
    fixture.startRenameByDoubleClick();
    row.nameField()->selectAll();
    fixture.typeText(QStringLiteral("Report"));
    // Focus moves to the save button before the click, as a real click would move it.
    row.saveButton()->setFocus();
    QTest::mouseClick(row.saveButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.files(), (QStringList{QStringLiteral("Report 2.png"), QStringLiteral("Report.png")}));
    fixture.startRenameByDoubleClick();
    row.nameField()->selectAll();
    // ".jpg" is not the file's extension, so it stays in the name and ".png" is added; Enter on
    // the keypad commits like Return.
    fixture.typeText(QStringLiteral("Notes.jpg"));
    fixture.press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(fixture.files().contains(QStringLiteral("Notes.jpg.png")));
}

TEST(IslandFileNameRow, RefusedNamesEscapeAndTheCrossChangeNothing)
{
    ContentFixture fixture;
    MetaRow& row = fixture.row();
    fixture.startRenameByDoubleClick();
    row.nameField()->selectAll();
    // Spaces normalise to nothing, so the commit is refused, the field keeps the spaces and no
    // file changes.
    fixture.typeText(QStringLiteral("   "));
    fixture.press(Qt::Key_Return);
    EXPECT_TRUE(fixture.fieldHasKeyboard()) << "the field stays open with the spaces";
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("   "));
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("Screen Shot.png")});

    // Escape closes the field without touching the file.
    fixture.press(Qt::Key_Escape);
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("Screen Shot.png")});

    // The next rename starts from the file's name; the cross cancels too.
    fixture.startRenameByDoubleClick();
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("Screen Shot"));
    QTest::mouseClick(row.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(row.nameField()->isVisible());

    // Saving the unchanged name leaves the file alone and closes the field.
    const QDateTime modified = QFileInfo(fixture.shot).lastModified();
    fixture.startRenameByDoubleClick();
    fixture.press(Qt::Key_Return);
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("Screen Shot.png")});
    EXPECT_EQ(QFileInfo(fixture.shot).lastModified(), modified);
}

TEST(IslandFileNameRow, WhileTheFieldHasTheKeyboardTheIslandKeysGoToIt)
{
    ContentFixture fixture;
    fixture.addScreenshot(QStringLiteral("Newer.png"));
    MetaRow& row = fixture.row();
    // Return on the island asks for the rename.
    fixture.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.fieldHasKeyboard(); }));
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("Newer"));
    // With the cursor at 2 in "Newer": Delete removes "w" giving "Neer", Backspace removes the "e"
    // before it giving "Ner", Space gives "N er", and Right then Left only move the cursor.
    row.nameField()->setCursorPosition(2);
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Right, Qt::Key_Left})
        fixture.press(key);
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("N er"));
    // Nothing went to the Trash and the selection stayed.
    EXPECT_EQ(fixture.store().items().size(), 2);
    EXPECT_EQ(QFileInfo(fixture.store().selectedItem()->fileURL).fileName(), QStringLiteral("Newer.png"));
    fixture.press(Qt::Key_Return);
    EXPECT_TRUE(fixture.files().contains(QStringLiteral("N er.png")));
}

TEST(IslandFileNameRow, ASelectionChangeClosesTheFieldAndSeveralShowTheirNumber)
{
    ContentFixture fixture;
    fixture.addScreenshot(QStringLiteral("Newer.png"));
    MetaRow& row = fixture.row();
    fixture.startRenameByDoubleClick();
    fixture.typeText(QStringLiteral("typed"));
    // Moving the selection by one closes the field, drops "typed" and shows the other file's name.
    fixture.store().moveSelection(1, false);
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("Screen Shot.png"));

    fixture.startRenameByDoubleClick();
    // Extending the selection to two closes the field and shows the count, with no tooltip for the
    // label.
    fixture.store().moveSelection(-1, true);
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("2 selected"));
    EXPECT_TRUE(AppTooltip::of(row.nameLabel())->text().isEmpty());
    // No rename with two selected: not by double click, not by the pencil.
    QTest::mouseDClick(row.nameLabel(), Qt::LeftButton, {}, QPoint(4, 4));
    hover(&row);
    EXPECT_FALSE(row.pencilButton()->isVisible());
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_FALSE(row.timeLabel()->text().isEmpty());
}

TEST(IslandFileNameRow, ThePencilShowsWhileHoveredAndItsTooltipAfterTheDelay)
{
    ContentFixture fixture;
    MetaRow& row = fixture.row();
    EXPECT_FALSE(row.pencilButton()->isVisible());
    // The pencil shows only while the row is hovered.
    hover(&row);
    EXPECT_TRUE(row.pencilButton()->isVisible());
    ToolbarGlyphButton* pencil = row.pencilButton();
    EXPECT_EQ(pencil->helpText(), QStringLiteral("Rename (\u21A9)"));

    AppTooltipHost* host = fixture.root().tooltipHost();
    hover(pencil);
    AppTooltip* tooltip = AppTooltip::of(pencil);
    ASSERT_NE(tooltip, nullptr);
    // The tooltip waits 0.45 s: right after hovering it is pending and the host has no entry, so
    // the wait allows up to 2000 ms.
    EXPECT_EQ(tooltip->delay(), 0.45);
    EXPECT_TRUE(tooltip->isShowPending());
    EXPECT_FALSE(host->activeEntry().has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->activeEntry().has_value(); }, 2000));
    EXPECT_EQ(host->activeEntry()->text, QStringLiteral("Rename (\u21A9)"));
    // Placed by the placement rule inside the island.
    const TooltipPlacement placement =
        AppTooltipHost::placement(host->activeEntry()->rect, host->bubbleSize(), QSizeF(fixture.root().size()));
    ASSERT_NE(host->bubble(), nullptr);
    EXPECT_NEAR(host->bubble()->geometry().center().x(), placement.center.x(), 1.5);
    EXPECT_TRUE(fixture.root().rect().contains(host->bubble()->geometry()));

    // The pencil starts the rename.
    leave(pencil);
    QTest::mouseClick(pencil, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.fieldHasKeyboard(); }));
    EXPECT_FALSE(row.pencilButton()->isVisible());
    EXPECT_EQ(AppTooltip::of(row.saveButton())->text(), QStringLiteral("Save filename (\u21A9)"));
    EXPECT_EQ(AppTooltip::of(row.cancelButton())->text(), QStringLiteral("Cancel rename (Esc)"));
    leave(&row);
}

TEST(IslandFileNameRow, OddAndLongNamesShowOnOneLineAndRenameSafely)
{
    // The name holds a line feed and a right-to-left override; the label and its tooltip show the
    // line feed as U+240A and leave the override out.
    ContentFixture fixture(QStringLiteral("line\nbreak\u202E.png"));
    MetaRow& row = fixture.row();
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("line\u240Abreak.png"));
    EXPECT_EQ(AppTooltip::of(row.nameLabel())->text(), QStringLiteral("line\u240Abreak.png"));
    // Its own name saves unchanged; a control character typed into a new name becomes a space.
    fixture.startRenameByDoubleClick();
    fixture.press(Qt::Key_Return);
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_TRUE(QFileInfo::exists(fixture.shot));
    fixture.startRenameByDoubleClick();
    // setText bypasses typing, End places the cursor, and the committed U+0001 becomes a space.
    row.nameField()->setText(QStringLiteral("bad\u0001name"));
    QTest::keyClick(row.nameField(), Qt::Key_End);
    fixture.press(Qt::Key_Return);
    EXPECT_FALSE(row.nameField()->isVisible());
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("bad name.png")});
    fixture.startRenameByDoubleClick();
    row.nameField()->selectAll();
    // Right-to-left letters are kept in both the file's name and the label.
    row.nameField()->insert(QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD"));
    fixture.press(Qt::Key_Return);
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD.png")});
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD.png"));

    // A very long name is shortened in its middle; the time keeps its whole width.
    const QString longName = QString(180, QLatin1Char('a')) + QStringLiteral(" end.png");
    fixture.addScreenshot(longName);
    EXPECT_EQ(row.nameLabel()->text(), longName);
    EXPECT_TRUE(row.nameLabel()->shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(row.nameLabel()->shownText().endsWith(QStringLiteral("end.png")));
    EXPECT_GE(row.timeLabel()->width(), row.timeLabel()->sizeHint().width());
    EXPECT_LE(row.nameLabel()->geometry().right(), row.timeLabel()->geometry().left());
}

TEST(IslandEmptyStates, AnEmptyLibraryShowsThePlaceholderAndTheDetails)
{
    ContentFixture fixture{QString()};
    EXPECT_EQ(fixture.preview().content(), MainPreview::Content::placeholder);
    EXPECT_TRUE(fixture.root().emptyStateDetails()->isVisible());
    EXPECT_FALSE(fixture.root().metaRow()->isVisible());
    EXPECT_FALSE(fixture.root().thumbnailStrip()->isVisible());
    // Nothing to preview, open or drag: a click reports only the press.
    QTest::mouseClick(&fixture.preview(), Qt::LeftButton, {}, fixture.cardCentre());
    QTest::mouseDClick(&fixture.preview(), Qt::LeftButton, {}, fixture.cardCentre());
    QTest::mouseRelease(&fixture.preview(), Qt::LeftButton, {}, fixture.cardCentre());
    EXPECT_TRUE(fixture.editorManager.openFileURLs().isEmpty());
    EXPECT_FALSE(fixture.root().isPreviewHolding());
}

TEST(IslandEmptyStates, AnUnreadableFolderAsksForAccessAndIsCheckedAgain)
{
    ContentFixture fixture{QString()};
    // The library folder is removed and the island shown again, so readability is checked afresh.
    QDir(fixture.library.folder).removeRecursively();
    fixture.controller->show(std::nullopt);
    ASSERT_EQ(fixture.preview().content(), MainPreview::Content::folderAccess);
    FolderAccessRecoveryView* card = fixture.preview().folderAccessView();
    ASSERT_TRUE(card->isVisible());
    // The card names the Desktop folder under the fixture's home.
    const QString desktop = fixture.library.environment.home() + QStringLiteral("/Desktop");
    EXPECT_EQ(card->folderPath(), desktop);
    EXPECT_EQ(AppTooltip::of(card->button())->text(), QStringLiteral("Re-check folder access"));

    // The folder becomes readable meanwhile: the button's re-check finds it.
    QDir().mkpath(desktop);
    QTest::mouseClick(card->button(), Qt::LeftButton, {}, card->button()->rect().center());
    EXPECT_EQ(fixture.folderAccessRequests, 1);
    EXPECT_TRUE(fixture.controller->presentationState().screenshotFolderReadable());
    EXPECT_EQ(fixture.preview().content(), MainPreview::Content::placeholder);
    EXPECT_FALSE(card->isVisible());

    // A library that still has items never shows the card.
    QDir(desktop).removeRecursively();
    QDir().mkpath(fixture.library.folder);
    fixture.addScreenshot(QStringLiteral("kept.png"));
    QDir(fixture.library.folder).removeRecursively();
    fixture.controller->show(std::nullopt);
    EXPECT_FALSE(fixture.controller->presentationState().screenshotFolderReadable());
    EXPECT_NE(fixture.preview().content(), MainPreview::Content::folderAccess);
}

TEST(IslandStrip, ABurstShowsEveryScreenshotNewestFirstAndEachThumbnailFillsItsCell)
{
    ContentFixture fixture;
    // The history limit is set to 50, well above the nine items this test adds.
    fixture.library.settings.setMaxHistory(50);
    QStringList newestFirst{fixture.shot};
    {
        // As the intake takes a burst in: the island hears of it once.
        const ScreenshotStore::ChangeBatch batch(fixture.store());
        for (int i = 0; i < 8; ++i)
            newestFirst.prepend(fixture.addScreenshot(QStringLiteral("burst-%1.png").arg(i)));
    }
    const ThumbnailStrip& strip = *fixture.root().thumbnailStrip();
    auto stripPaths = [&] {
        QStringList paths;
        for (const ScreenshotItem& item : strip.items())
            paths.append(item.fileURL);
        return paths;
    };
    EXPECT_EQ(stripPaths(), newestFirst);
    ASSERT_TRUE(fixture.preview().inputs().selectedItem.has_value());
    // After the burst the preview shows the newest item.
    EXPECT_EQ(fixture.preview().inputs().selectedItem->fileURL, newestFirst.first());

    // The thumbnails arrive one by one: each reaches its cell, and the selected one the preview.
    fixture.store().waitForThumbnailRendering();
    // Polls until every visible cell has its image and the preview has its thumbnail; the index
    // checks keep an empty range from indexing the list.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto [first, last] = strip.visibleRange();
        for (int index = first; index >= 0 && index <= last; ++index) {
            const ThumbnailCell* cell = strip.cell(strip.items()[index].id);
            if (!cell || !cell->hasImage())
                return false;
        }
        return fixture.preview().inputs().thumbnail.has_value();
    }));
    // Thumbnails arriving must not reorder the strip.
    EXPECT_EQ(stripPaths(), newestFirst);
}

// A rename typed from the keyboard may take longer than the island's delay: while the field is open
// nothing hides the island; committing or cancelling waits the full delay again.
TEST(IslandFileNameRow, TheIslandStaysWhileTheFieldIsOpenAndThenWaitsItsFullDelay)
{
    ContentFixture fixture;
    // Timed mode schedules a hide, which the ASSERT confirms before any rename.
    fixture.library.settings.setIslandDurationMode(IslandDurationMode::timed);
    IslandOverlayController& controller = *fixture.controller;
    ASSERT_TRUE(controller.hasPendingHide());
    MetaRow& row = fixture.row();
    // Escape must leave the name as it was; Return must commit "Kept up".
    const struct
    {
        const char* name;
        Qt::Key closeWith;
        QString file;
    } cases[] = {{"cancelled", Qt::Key_Escape, QStringLiteral("Screen Shot.png")},
                 {"committed", Qt::Key_Return, QStringLiteral("Kept up.png")}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Opening the field stops the countdown, clears the pending hide and hides the dismiss
        // progress.
        fixture.press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.fieldHasKeyboard(); }));
        EXPECT_TRUE(controller.isRenaming());
        EXPECT_FALSE(controller.hasPendingHide());
        EXPECT_FALSE(controller.isCountdownRunning());
        EXPECT_FALSE(controller.presentationState().showDismissProgress());
        // However long the typing takes.
        fixture.now += 60;
        fixture.typeText(QStringLiteral("Kept up"));
        QTest::qWait(50);
        EXPECT_TRUE(fixture.panel().isVisible());
        // Closing restarts the hide with progress 1.0, the full delay; in the committed case the
        // typed text replaced the whole draft, giving "Kept up.png".
        fixture.press(testCase.closeWith);
        EXPECT_FALSE(row.nameField()->isVisible());
        EXPECT_FALSE(controller.isRenaming());
        EXPECT_TRUE(controller.hasPendingHide());
        EXPECT_TRUE(controller.isCountdownRunning());
        EXPECT_EQ(controller.presentationState().dismissProgress(), 1.0);
        EXPECT_TRUE(fixture.files().contains(testCase.file));
    }
}

// Backspace moves the selected screenshot to the Trash: the screenshot the island then shows is the
// selected one, which the strip tells assistive technologies, and a notice names the one that went.
TEST(IslandStrip, AfterADeletionTheShownScreenshotIsSelectedAndTheDeletionIsSaid)
{
    ContentFixture fixture(QStringLiteral("Oldest.png"));
    fixture.addScreenshot(QStringLiteral("Middle.png"));
    fixture.addScreenshot(QStringLiteral("Newest.png"));
    // Moving by one from the newest selects Middle, the item to be deleted.
    fixture.store().moveSelection(1, false);
    ASSERT_EQ(QFileInfo(fixture.store().selectedItem()->fileURL).fileName(), QStringLiteral("Middle.png"));
    // Pending events are processed and key status awaited so Backspace reaches the island.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.panel().isKeyWindow(); }));
    fixture.press(Qt::Key_Backspace);
    EXPECT_EQ(fixture.files(), (QStringList{QStringLiteral("Newest.png"), QStringLiteral("Oldest.png")}));
    ASSERT_TRUE(fixture.store().selectedItemID());
    // After the deletion the first item, Newest, is the only one selected, and the preview shows
    // it.
    EXPECT_EQ(*fixture.store().selectedItemID(), fixture.store().items().first().id);
    EXPECT_EQ(fixture.store().selectedItemIDs(), QSet<QUuid>{fixture.store().items().first().id});
    EXPECT_EQ(fixture.preview().inputs().selectedItem->id, fixture.store().items().first().id);
    SpokenNotice* notice = fixture.root().notice();
    EXPECT_EQ(notice->message(), QStringLiteral("Moved to the Trash: Middle.png"));

    // The strip's accessible children update asynchronously, hence the wait for two; the shown
    // item must be both selected and focused.
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(fixture.root().thumbnailStrip());
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->childCount() == 2; }));
    QAccessibleInterface* shown = strip->child(0);
    EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Newest.png"));
    EXPECT_TRUE(shown->state().selected);
    EXPECT_TRUE(shown->state().focused);
    EXPECT_FALSE(strip->child(1)->state().selected);

    // The next Backspace deletes the screenshot shown and selected, and says so.
    fixture.press(Qt::Key_Backspace);
    EXPECT_EQ(fixture.files(), QStringList{QStringLiteral("Oldest.png")});
    EXPECT_EQ(notice->message(), QStringLiteral("Moved to the Trash: Newest.png"));
}

// A screen reader hears each screenshot that arrives as the island shows it, and only the one the
// island's keys act on: one that arrived while the island was hidden is said as it shows, one that
// a newer one replaced before that is never said, and one brought back from the Trash is said as
// such.
TEST(IslandStrip, EachArrivalIsSaidAsTheIslandShowsIt)
{
    ContentFixture fixture(QStringLiteral("First.png"));
    SpokenNotice* notice = fixture.root().notice();
    QStringList said;
    // Each message said is recorded, so the order and count of notices can be checked.
    QObject::connect(notice, &SpokenNotice::said, notice, [&](const QString& message) { said << message; });

    // Shown: said as it comes.
    fixture.addScreenshot(QStringLiteral("Second.png"));
    EXPECT_EQ(said, QStringList{QStringLiteral("New screenshot: Second.png")});

    // Hidden: said once the island shows, and of two the newest only.
    fixture.controller->hide(false, 0, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.panel().isVisible(); }));
    fixture.addScreenshot(QStringLiteral("Third.png"));
    fixture.addScreenshot(QStringLiteral("Fourth.png"));
    // Nothing is said while hidden; on show only the newest arrival, Fourth, is said.
    EXPECT_EQ(said.size(), 1);
    fixture.controller->show(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.size() == 2; }));
    EXPECT_EQ(said.last(), QStringLiteral("New screenshot: Fourth.png"));

    // Moving on says nothing of an arrival; an undo of a deletion says what came back.
    fixture.store().moveSelection(1, false);
    fixture.store().moveSelectedToTrash();
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said.last(), QStringLiteral("Moved to the Trash: Third.png"));
    ASSERT_TRUE(fixture.store().undoLastDeletion());
    ASSERT_EQ(said.size(), 4);
    EXPECT_EQ(said.last(), QStringLiteral("Back from the Trash: Third.png"));
}
