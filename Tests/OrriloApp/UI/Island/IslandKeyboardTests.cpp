/*
 * Exercises the island's keyboard handling. Each test builds a shown island through
 * KeyboardFixture, sends keys into the panel's window, and then checks the store's selection, the
 * files on disk and in the Trash, the clipboard and the presentation state. handles() asks the
 * controller directly whether it takes a key, which is how keys that pass on are checked. A
 * QLineEdit or a KeyRecorder given the focus inside the panel shows which keys reach a focused
 * child instead of the island.
 */
#include "IslandFixture.h"
#include "OrriloPlatform/Windows/QuickLookPanel.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"

#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A shown island with three screenshots, the newest selected and the keyboard on the island.
struct KeyboardFixture : IslandFixture
{
    // Newest first, because each added path is prepended: shots.first() is the last one added and
    // shots.at(1) the one before it. Right steps through the selection in this same order, and
    // selectedPaths() is compared against the whole list.
    QStringList shots;

    KeyboardFixture()
    {
        makeController();
        for (const char* name : {"Screenshot 2026-12-14 at 10.00.01.png", "Screenshot 2026-12-14 at 10.00.02.png",
                                 "Screenshot 2026-12-14 at 10.00.03.png"})
            shots.prepend(addScreenshot(QString::fromLatin1(name)));
        controller->show(std::nullopt);
        // Waits, with qWaitFor's default timeout, for the panel to become the key window, so the
        // tests' presses are decided while the island holds the keyboard. The result of the wait
        // is not asserted.
        QTest::qWaitFor([this] { return panel().isKeyWindow(); });
    }

    // A key press as the window system delivers it: into the panel's window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The click goes to the QWindow and not to a widget, so Qt delivers it to whichever widget
        // has the focus in the panel. That lets a focused text field or recorder get the key
        // before the island does.
        QTest::keyClick(panel().windowHandle(), key, modifiers);
    }

    // Gives an empty string when nothing is selected, so a comparison with a path fails instead of
    // reading an empty optional.
    QString selectedPath() { return store().selectedItem() ? store().selectedItem()->fileURL : QString(); }
    // Keeps the order selectedItems() gives. The comparison with shots therefore also checks that
    // this order is newest first.
    QStringList selectedPaths()
    {
        QStringList paths;
        for (const ScreenshotItem& item : store().selectedItems())
            paths.append(item.fileURL);
        return paths;
    }
    // The expected place of a trashed file: the files folder of the Trash under the environment's
    // data home, with the same file name.
    QString trashed(const QString& path) const
    {
        return library.environment.dataHome() + QStringLiteral("/Trash/files/") + QFileInfo(path).fileName();
    }
};

// Records the keys that reach it.
class KeyRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    // Every key press the widget got. With a modifier, QTest also presses the modifier key itself,
    // which is why a test removes Key_Control before comparing.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

// A press built on the stack and handed straight to the controller, with no window in between.
// True means the island took the key; false means it passes on.
bool handles(IslandOverlayController& controller, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return controller.handleKeyEvent(&event);
}

} // namespace

TEST(IslandKeyboard, DeleteTrashesTheSelectionAndUndoBringsItBack)
{
    KeyboardFixture fixture;
    const QString newest = fixture.shots.first();
    fixture.press(Qt::Key_Delete);
    EXPECT_FALSE(QFileInfo::exists(newest));
    EXPECT_TRUE(QFileInfo::exists(fixture.trashed(newest)));
    // A deletion also writes the matching .trashinfo file into the Trash's info folder.
    EXPECT_TRUE(QFileInfo::exists(fixture.library.environment.dataHome() + QStringLiteral("/Trash/info/")
                                  + QFileInfo(newest).fileName() + QStringLiteral(".trashinfo")));
    EXPECT_EQ(fixture.store().items().size(), 2);

    // Backspace is the other delete key.
    const QString next = fixture.selectedPath();
    fixture.press(Qt::Key_Backspace);
    EXPECT_TRUE(QFileInfo::exists(fixture.trashed(next)));

    // Control+Shift+Z also restores the most recent deletion, the Backspace one, and selects that
    // screenshot again.
    fixture.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(next));
    EXPECT_EQ(fixture.selectedPath(), next);

    // With the island hidden, an undo restores and shows it.
    fixture.controller->hide(false, IslandOverlayController::hideDuration, true);
    // Called while the island is hidden, it restores the older deletion and shows the panel again.
    EXPECT_TRUE(fixture.controller->handleUndoShortcut());
    EXPECT_TRUE(QFileInfo::exists(newest));
    EXPECT_TRUE(fixture.panel().isVisible());
    // Nothing left to restore: the key is not the island's.
    EXPECT_FALSE(handles(*fixture.controller, Qt::Key_Z, Qt::ControlModifier));
}

TEST(IslandKeyboard, ArrowsMoveTheSelectionAndReturnAsksForARename)
{
    KeyboardFixture fixture;
    fixture.press(Qt::Key_Right);
    EXPECT_EQ(fixture.selectedPath(), fixture.shots.at(1));
    fixture.press(Qt::Key_Left);
    EXPECT_EQ(fixture.selectedPath(), fixture.shots.at(0));
    // At the first item there is nowhere to go: the key passes on.
    EXPECT_FALSE(handles(*fixture.controller, Qt::Key_Left));

    // Return on a single selection raises the rename token from 0 to 1; keypad Enter later raises
    // it to 2.
    fixture.press(Qt::Key_Return);
    EXPECT_EQ(fixture.controller->presentationState().renameRequestToken(), 1);
    // The rename field has the keyboard now; Escape gives it back to the island.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(fixture.panel().focusWidget()); }));
    fixture.press(Qt::Key_Escape);
    ASSERT_FALSE(qobject_cast<QLineEdit*>(fixture.panel().focusWidget()));
    fixture.press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(fixture.controller->presentationState().renameRequestToken(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(fixture.panel().focusWidget()); }));
    fixture.press(Qt::Key_Escape);

    // Starting from the newest, two Shift+Right presses extend the selection over all three
    // screenshots.
    fixture.press(Qt::Key_Right, Qt::ShiftModifier);
    fixture.press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(fixture.selectedPaths(), fixture.shots);
    // Several selected: Return renames nothing.
    EXPECT_FALSE(handles(*fixture.controller, Qt::Key_Return));
    EXPECT_EQ(fixture.controller->presentationState().renameRequestToken(), 2);
}

TEST(IslandKeyboard, SpaceOpensThePreviewAndClosesItAgain)
{
    KeyboardFixture fixture;
    fixture.press(Qt::Key_Space);
    ASSERT_TRUE(QuickLookPanel::sharedPanelExists());
    QuickLookPanel* preview = QuickLookPanel::sharedPanel();
    EXPECT_TRUE(preview->isPanelVisible());
    EXPECT_EQ(preview->currentPath(), fixture.shots.first());

    // The preview follows the selection.
    fixture.press(Qt::Key_Right);
    EXPECT_EQ(preview->currentPath(), fixture.shots.at(1));

    fixture.press(Qt::Key_Space);
    EXPECT_FALSE(preview->isPanelVisible());
    // Closing the preview gives the keyboard back to the panel, but not at once, so the test waits
    // for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.panel().isKeyWindow(); }));
}

TEST(IslandKeyboard, CopyEditAndShareActOnTheSelection)
{
    KeyboardFixture fixture;
    fixture.press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(fixture.shots.first())});

    fixture.press(Qt::Key_E, Qt::ControlModifier);
    ScreenshotEditorWindowController* editor = fixture.editorManager.controller(fixture.shots.first());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->window()->isVisible());
    editor->window()->close();

    QSignalSpy shared(&fixture.store(), &ScreenshotStore::sharePickerRequested);
    fixture.press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(shared.count(), 1);
    // The signal's first argument is the list of selected paths, here only the newest one.
    EXPECT_EQ(shared.first().first().toStringList(), QStringList{fixture.shots.first()});
}

// With nothing in the store, each selection key returns false, so other handlers get it.
TEST(IslandKeyboard, WithAnEmptyLibraryTheSelectionKeysPassOn)
{
    IslandFixture fixture;
    IslandOverlayController& controller = fixture.makeController();
    controller.show(std::nullopt);
    EXPECT_FALSE(handles(controller, Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(handles(controller, Qt::Key_O, Qt::ControlModifier));
    EXPECT_FALSE(handles(controller, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(handles(controller, Qt::Key_Delete));
    EXPECT_FALSE(handles(controller, Qt::Key_Return));
    EXPECT_FALSE(handles(controller, Qt::Key_Space));
    EXPECT_FALSE(handles(controller, Qt::Key_E, Qt::ControlModifier));
    EXPECT_FALSE(handles(controller, Qt::Key_Right));
}

TEST(IslandKeyboard, ATextFieldKeepsItsKeysAndOtherKeysPassOn)
{
    KeyboardFixture fixture;
    auto* field = new QLineEdit(fixture.panel().contentView());
    field->setText(QStringLiteral("name"));
    field->show();
    field->setFocus();
    field->setCursorPosition(2);
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Space, Qt::Key_Right, Qt::Key_Return})
        fixture.press(key);
    // "name" with the cursor at 2: Delete removes "m" to give "nae", Space inserts one to give "na
    // e", and Right only moves the cursor. Return leaves the text as it is and requests no rename.
    EXPECT_EQ(field->text(), QStringLiteral("na e"));
    EXPECT_EQ(fixture.store().items().size(), 3);
    EXPECT_EQ(fixture.selectedPath(), fixture.shots.first());
    EXPECT_EQ(fixture.controller->presentationState().renameRequestToken(), 0);
    delete field;

    auto* recorder = new KeyRecorder(fixture.panel().contentView());
    recorder->show();
    recorder->setFocus();
    fixture.press(Qt::Key_Up);
    fixture.press(Qt::Key_Escape);
    fixture.press(Qt::Key_S, Qt::ControlModifier);
    fixture.press(Qt::Key_Right);
    recorder->keys.removeAll(Qt::Key_Control);
    // Up, Escape and Control+S reach the focused recorder. Right does not, because the island
    // takes it and moves the selection to shots.at(1).
    EXPECT_EQ(recorder->keys, (QList<int>{Qt::Key_Up, Qt::Key_Escape, Qt::Key_S}));
    EXPECT_EQ(fixture.selectedPath(), fixture.shots.at(1));
}

TEST(IslandKeyboard, EachKeyPressIsDecidedOnce)
{
    KeyboardFixture fixture;
    const QString first = fixture.selectedPath();
    fixture.press(Qt::Key_Delete);
    const QString second = fixture.selectedPath();
    fixture.press(Qt::Key_Delete);
    // The Trash was emptied of the newer deletion: this undo fails, and only this one.
    ASSERT_TRUE(QFile::remove(fixture.trashed(second)));
    fixture.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(fixture.trashed(first)));
    fixture.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(first));
}
