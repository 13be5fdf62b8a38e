// What Orrilo's windows tell a screen reader, read through Qt's accessibility interfaces from the
// real windows in the states a user meets them: every element a user reaches has a role that fits
// it and a name, the controls say whether they are on and what number they hold, and a press or a
// value set by an assistive technology does what the mouse does.
#include "AccessibleTree.h"
#include "Editor/State/EditorState.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "Services/ScreenshotStore.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/Preview/EmptyStateDetails.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "WindowStates.h"

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Role = QAccessible::Role;

// Three file names sorted oldest to newest. The last is treated as the newest and is the one
// selected when the island opens.
const QStringList screenshots{QStringLiteral("Screenshot 2026-03-02 at 10.15.01.png"),
                              QStringLiteral("Screenshot 2026-03-02 at 10.15.02.png"),
                              QStringLiteral("Screenshot 2026-03-02 at 10.15.03.png")};

// An element a window must show, as a screen reader reads it.
struct Expected
{
    // Key of the window in the map everyWindow builds, such as "island" or "editor toolbar".
    const char* window;
    Role role;
    // Compared exactly with the node's name after UTF-8 decoding.
    const char* name;
    // Checked when given.
    const char* value = nullptr;
    const char* shortcut = nullptr;
    // When set, the node must also be checkable, not just report a matching checked flag.
    std::optional<bool> checked = std::nullopt;
    std::optional<bool> selected = std::nullopt;
};

// Names are written as UTF-8, because some come from QByteArrays made with toUtf8 below.
QString utf8(const char* text) { return QString::fromUtf8(text); }

// Every window in the states a user meets it, read whole.
QMap<QString, QList<AccessibleNode>> everyWindow()
{
    // Keyed by state name; inserting an existing key replaces the earlier tree.
    QMap<QString, QList<AccessibleNode>> windows;
    {
        // Each state is built in its own scope, so its window is read while alive and destroyed
        // before the next one is built.
        WindowStates::Island island;
        windows.insert(QStringLiteral("island"), AccessibleTree::of(island.withScreenshots(screenshots)));
    }
    {
        WindowStates::Island island;
        windows.insert(QStringLiteral("empty island"), AccessibleTree::of(island.empty()));
    }
    {
        WindowStates::Island island;
        windows.insert(QStringLiteral("island without folder access"),
                       AccessibleTree::of(island.withoutFolderAccess()));
    }
    {
        // Set before settling so the popovers show 25 and 30s, which the expectations check.
        WindowStates::StatusBar statusBar;
        statusBar.fixture.settings->setMaxHistory(25);
        statusBar.fixture.settings->setIslandDurationMode(IslandDurationMode::timed);
        statusBar.fixture.settings->setIslandDurationSeconds(30);
        WindowStates::settle();
        // Read from every visible top-level window, since the status item is its own window when
        // the desktop has no tray.
        windows.insert(QStringLiteral("status item"), AccessibleTree::ofVisibleWindows());
        windows.insert(QStringLiteral("action popover"), AccessibleTree::of(statusBar.actionPopover()));
        windows.insert(QStringLiteral("settings popover"), AccessibleTree::of(statusBar.settingsPopover()));
    }
    {
        WindowStates::Editor editor;
        // Each editor state is handed over by name and read while it is the visible one.
        editor.everyState([&](const QString& state) { windows.insert(state, AccessibleTree::ofVisibleWindows()); });
    }
    const struct
    {
        const char* name;
        OrriloOnboardingStep step;
    } steps[] = {{"onboarding welcome", OrriloOnboardingStep::welcome},
                 {"onboarding permissions", OrriloOnboardingStep::permissions},
                 {"onboarding demo", OrriloOnboardingStep::demo},
                 {"onboarding first screenshot", OrriloOnboardingStep::firstScreenshot}};
    // Each onboarding view is built for its step and destroyed at the end of its iteration.
    for (const auto& step : steps) {
        WindowStates::Onboarding onboarding(step.step);
        windows.insert(utf8(step.name), AccessibleTree::of(&onboarding.view));
    }
    return windows;
}

// Role and name are always compared; value, shortcut, checked and selected only when the
// expectation sets them.
bool matches(const AccessibleNode& node, const Expected& expected)
{
    return node.role == expected.role && node.name == utf8(expected.name)
           && (!expected.value || node.value == utf8(expected.value))
           && (!expected.shortcut || node.shortcut == utf8(expected.shortcut))
           && (!expected.checked || (node.checkable && node.checked == *expected.checked))
           && (!expected.selected || node.selected == *expected.selected);
}

// The elements of the window with that name, for the message of a failed expectation.
QString listing(const QList<AccessibleNode>& nodes)
{
    // Lists only named or operable nodes, to keep the failure message to what a user would meet.
    QStringList lines;
    for (const AccessibleNode& node : nodes)
        if (!node.name.isEmpty() || node.isOperable())
            lines << node.describe()
                         + (node.shortcut.isEmpty() ? QString() : QStringLiteral(" [") + node.shortcut + ']')
                         + (node.checkable ? (node.checked ? QStringLiteral(" checked") : QStringLiteral(" unchecked"))
                                           : QString());
    return lines.join(QLatin1Char('\n'));
}

// Two elements a user operates that read alike cannot be told apart.
QStringList alike(const QList<AccessibleNode>& nodes)
{
    // The first node with a given role, name and description goes into seen; each later one with
    // the same reading is reported. For example, three "Custom" buttons with the same description
    // in one window give two entries. Unnamed or inoperable nodes are skipped.
    QStringList found;
    QSet<QString> seen;
    for (const AccessibleNode& node : nodes) {
        if (!node.isOperable() || node.name.isEmpty())
            continue;
        const QString reading =
            AccessibleTree::roleName(node.role) + QLatin1Char('|') + node.name + QLatin1Char('|') + node.description;
        if (seen.contains(reading))
            found << node.describe();
        seen.insert(reading);
    }
    return found;
}

} // namespace

TEST(Accessibility, EveryElementOfEveryWindowHasAFittingRoleAndAName)
{
    // Every window is built and read once, then checked from the stored trees.
    const QMap<QString, QList<AccessibleNode>> windows = everyWindow();
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // An empty tree means nothing was read from that window.
        EXPECT_FALSE(it.value().isEmpty());
        // Any fault AccessibleTree reports for a window fails the test, listed under that window's
        // trace.
        EXPECT_EQ(AccessibleTree::faults(it.value()), QStringList());
        EXPECT_EQ(alike(it.value()), QStringList());
    }

    const QString newest = screenshots.last();
    // Expected holds const char*, so these byte arrays must outlive the table for constData to
    // stay valid.
    const QByteArray newestName = newest.toUtf8();
    const QByteArray emptyTitle = EmptyStateDetails::titleText().toUtf8();
    const QByteArray welcome = OnboardingTexts::welcomeTitle(QStringLiteral("Orrilo")).toUtf8();
    const QByteArray waiting = AccessibleText::spoken(OnboardingTexts::waitingForScreenshot()).toUtf8();
    // Each entry needs at least one matching node in its window; other nodes are allowed. The
    // Screenshots list's value is the selected item's name, and the selected ListItem is the
    // newest file.
    const Expected expected[] = {
        // Orrilo's own windows are windows.
        {"island", Role::Window, "Island"},
        {"editor toolbar", Role::Window, "Edit Shot.png"},
        {"editor toolbar", Role::Canvas, "Shot.png"},
        // The island's toolbar: buttons named without their keys, which are named apart.
        {"island", Role::Button, "Copy", nullptr, "Ctrl+C"},
        {"island", Role::Button, "Annotate", nullptr, "Ctrl+E"},
        {"island", Role::Button, "Share", nullptr, "Ctrl+Shift+S"},
        {"island", Role::Button, "View in Folder", nullptr, "Ctrl+O"},
        {"island", Role::Button, "Delete", nullptr, "Backspace"},
        {"island", Role::Button, "Close"},
        // The selected screenshot: the file-name row, the preview and the strip's selected item.
        {"island", Role::StaticText, newestName.constData()},
        {"island", Role::Graphic, newestName.constData()},
        {"island", Role::List, "Screenshots", newestName.constData()},
        {"island", Role::ListItem, newestName.constData(), nullptr, nullptr, std::nullopt, true},
        {"island", Role::ListItem, "Screenshot 2026-03-02 at 10.15.01.png", nullptr, nullptr, std::nullopt, false},
        {"empty island", Role::StaticText, emptyTitle.constData()},
        {"island without folder access", Role::Grouping, "Folder Access Needed"},
        {"island without folder access", Role::Button, "Allow Access"},
        // The status item where the desktop has no tray, and its popovers.
        {"status item", Role::Button, "Orrilo"},
        {"action popover", Role::Button, "Settings"},
        {"action popover", Role::Button, "Screenshot"},
        {"action popover", Role::Button, "Editor"},
        {"action popover", Role::Button, "Open Screenshot Tool"},
        {"settings popover", Role::CheckBox, "Enable Orrilo"},
        {"settings popover", Role::SpinBox, "Max history", "25"},
        {"settings popover", Role::PageTabList, "Duration", "30s"},
        {"settings popover", Role::PageTab, "30s", nullptr, nullptr, std::nullopt, true},
        {"settings popover", Role::PageTab, "3s", nullptr, nullptr, std::nullopt, false},
        // The editor: the active tool is the one checked.
        {"editor toolbar", Role::CheckBox, "Outline Rectangle", nullptr, "R", false},
        {"editor toolbar", Role::CheckBox, "Circle", nullptr, "O", false},
        {"editor toolbar", Role::CheckBox, "Crop", nullptr, "C", false},
        {"editor toolbar", Role::Button, "Undo", nullptr, "Ctrl+Z"},
        {"editor toolbar", Role::Button, "Download", nullptr, "Ctrl+D"},
        {"editor toolbar", Role::CheckBox, "Background controls", nullptr, "B", false},
        {"editor toolbar", Role::Button, "Rename screenshot"},
        {"editor text bar", Role::CheckBox, "Text", nullptr, "T", true},
        {"editor text bar", Role::Button, "Text color"},
        {"editor text bar", Role::CheckBox, "Bold", nullptr, nullptr, false},
        {"editor text bar", Role::CheckBox, "Italic", nullptr, nullptr, false},
        {"editor text bar", Role::ButtonMenu, "Text alignment: Left"},
        {"editor text color popover", Role::RadioButton, "Red"},
        {"editor text color popover", Role::Button, "Custom"},
        {"editor color popover", Role::CheckBox, "Outline Rectangle", nullptr, "R", true},
        {"editor color popover", Role::RadioButton, "Fill"},
        {"editor color popover", Role::RadioButton, "No Fill"},
        {"editor color popover", Role::RadioButton, "Black"},
        {"editor color popover", Role::Button, "Custom"},
        {"editor thickness popover", Role::Slider, "Stroke thickness", "5 px"},
        {"editor background inspector", Role::CheckBox, "Background controls", nullptr, "B", true},
        {"editor background inspector", Role::CheckBox, "Background"},
        {"editor background inspector", Role::Slider, "Padding"},
        {"editor background inspector", Role::Slider, "Shadow"},
        {"editor background inspector", Role::RadioButton, "Periwinkle to purple"},
        {"editor background inspector", Role::RadioButton, "Black"},
        {"editor rename popover", Role::EditableText, "Filename"},
        // The onboarding's steps.
        {"onboarding welcome", Role::Heading, welcome.constData()},
        {"onboarding permissions", Role::CheckBox, "Launch at login"},
        {"onboarding permissions", Role::Grouping, "Screen Recording: Not enabled"},
        {"onboarding demo", Role::Heading, "Never lose a screenshot again"},
        {"onboarding first screenshot", Role::Heading, "Try it now"},
        {"onboarding first screenshot", Role::StaticText, waiting.constData()},
    };
    for (const Expected& each : expected) {
        SCOPED_TRACE(std::string(each.window) + ": " + AccessibleTree::roleName(each.role).toStdString() + " "
                     + each.name);
        // An unknown window key yields an empty list, so the expectation fails with an empty
        // listing.
        const QList<AccessibleNode> nodes = windows.value(utf8(each.window));
        EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleNode& node) {
            return matches(node, each);
        })) << listing(nodes).toStdString();
    }
}

// Symbols that only set parts apart on screen (a bullet between a tool and its key, the dots of a
// waiting text) are not read out as symbols by any element of any window.
TEST(Accessibility, NoElementReadsOutARawSymbol)
{
    const QMap<QString, QList<AccessibleNode>> windows = everyWindow();
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Both name and description are checked; text ending in three periods or in U+2026 counts
        // as the waiting dots.
        for (const AccessibleNode& node : it.value())
            for (const QString& text : {node.name, node.description})
                EXPECT_FALSE(text.contains(QChar(0x2022)) || text.endsWith(QStringLiteral("..."))
                             || text.endsWith(QChar(0x2026)))
                    << node.describe().toStdString() << ": " << text.toStdString();
    }
}

// The island's keys act on its selected screenshot: a screen reader finds it as the list's item the
// keyboard is on, and it moves with Left and Right.
TEST(Accessibility, TheIslandsSelectedScreenshotIsTheItemTheKeyboardIsOnAndFollowsTheArrows)
{
    WindowStates::Island island;
    QWidget* panel = island.withScreenshots(screenshots);
    // Key clicks go to the active window, so this waits for activation before pressing anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isActiveWindow(); }));
    QAccessibleInterface* list = AccessibleTree::find(panel, Role::List, QStringLiteral("Screenshots"));
    ASSERT_TRUE(list);
    // Returns an empty string unless the list's focus child is both focused and selected, so it
    // checks keyboard focus and selection together.
    const auto keyboardItem = [&] {
        QAccessibleInterface* item = list->focusChild();
        return item && item->state().focused && item->state().selected ? item->text(QAccessible::Name) : QString();
    };
    // The newest file, at index 2, starts out selected; Right moves toward older files (2 to 1 to
    // 0) and Left moves back (0 to 1).
    EXPECT_EQ(keyboardItem(), screenshots[2]);
    EXPECT_EQ(list->childCount(), 3);

    QTest::keyClick(panel->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(keyboardItem(), screenshots[1]);
    QTest::keyClick(panel->windowHandle(), Qt::Key_Right);
    EXPECT_EQ(keyboardItem(), screenshots[0]);
    QTest::keyClick(panel->windowHandle(), Qt::Key_Left);
    EXPECT_EQ(keyboardItem(), screenshots[1]);

    // The items are where their thumbnails are drawn, inside the list.
    for (int index = 0; index < list->childCount(); ++index)
        EXPECT_TRUE(list->rect().intersects(list->child(index)->rect())) << index;

    // A file renamed on the disk is read out under its new name.
    ASSERT_TRUE(island.fixture.store().rename(*island.fixture.store().selectedItem(), QStringLiteral("Renamed")));
    // Settling lets the store's rename reach the list before its item is read again.
    WindowStates::settle();
    EXPECT_EQ(keyboardItem(), QStringLiteral("Renamed.png"));
}

// What a screen reader's press or value does is what the mouse does.
TEST(Accessibility, APressOrAValueFromAnAssistiveTechnologyDoesWhatTheMouseDoes)
{
    // Performs the control's first action, then settles. A failed ASSERT inside the lambda returns
    // only from the lambda, not from the test.
    const auto press = [](QAccessibleInterface* control) {
        ASSERT_TRUE(control && control->actionInterface());
        const QStringList actions = control->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        control->actionInterface()->doAction(actions.first());
        WindowStates::settle();
    };
    {
        WindowStates::Island island;
        QWidget* panel = island.withScreenshots(screenshots);
        ScreenshotStore& store = island.fixture.store();
        // An item of the strip is selected as a click selects it.
        press(AccessibleTree::find(panel, Role::ListItem, screenshots[0]));
        ASSERT_TRUE(store.selectedItem());
        EXPECT_EQ(QFileInfo(store.selectedItem()->fileURL).fileName(), screenshots[0]);
        // The toolbar's Delete trashes the selected screenshot.
        const QString selected = store.selectedItem()->fileURL;
        press(AccessibleTree::find(panel, Role::Button, QStringLiteral("Delete")));
        // The file is removed after the press returns, so this waits for it to disappear.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(selected); }));
    }
    {
        WindowStates::StatusBar statusBar;
        AppSettings& settings = *statusBar.fixture.settings;
        // Set as in everyWindow so the settings popover shows the same controls.
        settings.setIslandDurationMode(IslandDurationMode::timed);
        settings.setMaxHistory(25);
        WindowStates::settle();
        // The status item opens its popover.
        QAccessibleInterface* item = nullptr;
        // Takes the first visible top-level window that has the status item button.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !item)
                item = AccessibleTree::find(window, Role::Button, QStringLiteral("Orrilo"));
        press(item);
        ASSERT_TRUE(statusBar.controller->actionPopover() && statusBar.controller->actionPopover()->isShown());
        QWidget* actions = statusBar.actionPopover();
        press(AccessibleTree::find(actions, Role::Button, QStringLiteral("Screenshot")));
        EXPECT_EQ(statusBar.fixture.calls, QStringList{QStringLiteral("screenshot")});

        QWidget* popover = statusBar.settingsPopover();
        QAccessibleInterface* history = AccessibleTree::find(popover, Role::SpinBox, QStringLiteral("Max history"));
        ASSERT_TRUE(history && history->valueInterface());
        // The spin box's default action steps up by one, so 25 becomes 26 in the settings.
        press(history);
        EXPECT_EQ(settings.maxHistory(), 26);
        // Setting 150 leaves 100 in the settings and in the read-out value, so the value is capped
        // at 100.
        history->valueInterface()->setCurrentValue(150);
        EXPECT_EQ(settings.maxHistory(), 100);
        EXPECT_EQ(history->text(QAccessible::Value), QStringLiteral("100"));
        press(AccessibleTree::find(popover, Role::PageTab, QStringLiteral("60s")));
        EXPECT_EQ(settings.islandDurationSeconds(), 60);
    }
    {
        WindowStates::Editor editor;
        EditorState& state = editor.window->state();
        // Tools are checkable; the first press selects Arrow and checks it, and the second press
        // leaves it unchecked.
        QAccessibleInterface* arrow = AccessibleTree::find(editor.window, Role::CheckBox, QStringLiteral("Arrow"));
        press(arrow);
        EXPECT_EQ(state.tool(), EditorTool::arrow);
        EXPECT_TRUE(arrow->state().checked);
        press(arrow);
        EXPECT_FALSE(arrow->state().checked);

        // The rectangle tool with its thickness popover shown makes the Stroke thickness slider
        // exist in a visible window.
        state.setTool(EditorTool::rectangle);
        state.setShowThicknessPopover(true);
        WindowStates::settle();
        QAccessibleInterface* slider = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !slider)
                slider = AccessibleTree::find(window, Role::Slider, QStringLiteral("Stroke thickness"));
        ASSERT_TRUE(slider && slider->valueInterface());
        // A value of 12.0 from the assistive technology sets the line width to 12 and reads back
        // as "12 px".
        slider->valueInterface()->setCurrentValue(12.0);
        EXPECT_DOUBLE_EQ(state.lineWidth(), 12);
        EXPECT_EQ(slider->text(QAccessible::Value), QStringLiteral("12 px"));
    }
}
