#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/SpokenNotice.h"

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Qt makes a widget's interface the first time anything asks (a name set, the widget shown); a
// control attached after that speaks as attached all the same.
TEST(AccessibleControl, SpeaksForAWidgetQtHadAlreadyDescribed)
{
    QWidget window;
    auto* control = new QWidget(&window);
    control->setAccessibleName(QStringLiteral("Early"));
    ASSERT_EQ(QAccessible::queryAccessibleInterface(control)->role(), QAccessible::Client);
    AccessibleControl::attach(control, QAccessible::Button)->setName(QStringLiteral("Go"), QKeySequence(Qt::Key_G));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Go"));
    EXPECT_EQ(iface->text(QAccessible::Accelerator), QStringLiteral("G"));
    EXPECT_EQ(iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QStringLiteral("G")});
}

// A value set from outside stays within the range, and increase and decrease step it.
TEST(AccessibleControl, AValueIsKeptWithinItsRangeAndStepped)
{
    QWidget control;
    double number = 5;
    AccessibleControl::attach(&control, QAccessible::SpinBox)
        ->setValue({[&] { return number; }, [&](double value) { number = value; }, 1, 10, 1,
                    [](double value) { return QString::number(value) + QStringLiteral(" px"); }});
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&control);
    ASSERT_TRUE(iface->valueInterface());
    iface->valueInterface()->setCurrentValue(40);
    EXPECT_EQ(number, 10);
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(number, 10);
    iface->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(number, 9);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("9 px"));
    // A control that cannot be used now takes no value.
    AccessibleControl::of(&control)->setAvailable(false);
    iface->valueInterface()->setCurrentValue(2);
    EXPECT_EQ(number, 9);
    EXPECT_TRUE(iface->state().disabled);
}

// Items drawn by a control are its children, each where it is drawn, pressed as a click presses
// it; an item that goes takes its interface with it.
TEST(AccessibleControl, ItemsDrawnByAControlAreItsChildren)
{
    QWidget window;
    window.resize(300, 100);
    auto* control = new QWidget(&window);
    control->setGeometry(10, 10, 200, 40);
    QList<AccessibleControl::Item> items{
        {QStringLiteral("a"), QStringLiteral("First"), QRect(0, 0, 50, 40), false, false},
        {QStringLiteral("b"), QStringLiteral("Second"), QRect(60, 0, 50, 40), true, true}};
    QStringList pressed;
    AccessibleControl* accessible = AccessibleControl::attach(control, QAccessible::List);
    accessible->setItems({QAccessible::ListItem, [&] { return items; }, [&](const QString& key) { pressed << key; },
                          [] { return true; }});
    window.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* second = list->child(1);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Second"));
    EXPECT_TRUE(second->state().selected);
    EXPECT_TRUE(second->state().focused);
    EXPECT_EQ(second->parent(), list);
    EXPECT_EQ(list->indexOfChild(second), 1);
    EXPECT_EQ(list->focusChild(), second);
    EXPECT_EQ(second->rect(), QRect(control->mapToGlobal(QPoint(60, 0)), QSize(50, 40)));
    EXPECT_EQ(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
    EXPECT_EQ(list->text(QAccessible::Value), QStringLiteral("Second"));
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, QStringList{QStringLiteral("b")});

    // The same item keeps its interface; one that goes leaves none behind.
    QAccessibleInterface* first = list->child(0);
    items.removeLast();
    accessible->itemsChanged();
    EXPECT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0), first);
    EXPECT_FALSE(second->isValid());
}

// A number is read out as it can be set, rounded to the decimals of its step, not as the float
// underneath.
TEST(AccessibleControl, AValueIsReadRoundedToItsStep)
{
    const struct
    {
        double number;
        double step;
        double read;
        const char* text;
    } cases[] = {
        {36.02, 1, 36, "36"},        {0.19999999999999998, 0.01, 0.2, "0.2"},
        {0.125, 0.01, 0.13, "0.13"}, {7.25, 0.5, 7.3, "7.3"},
        {3.0, 3.52, 3.0, "3"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        QWidget control;
        AccessibleControl::attach(&control, QAccessible::Slider)
            ->setValue({[&] { return testCase.number; }, nullptr, 0, 100, testCase.step, nullptr});
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&control);
        EXPECT_DOUBLE_EQ(iface->valueInterface()->currentValue().toDouble(), testCase.read);
        EXPECT_DOUBLE_EQ(iface->valueInterface()->minimumStepSize().toDouble(), testCase.step);
        EXPECT_EQ(iface->text(QAccessible::Value), QString::fromLatin1(testCase.text));
    }
}

// What a screen reader reads of a text drawn with symbols that only set parts apart on screen.
TEST(AccessibleText, SymbolsAreReadAsPausesOrLeftOut)
{
    const struct
    {
        const char* shown;
        const char* spoken;
    } cases[] = {
        {"Tool: Circle \u2022 Shortcut: O", "Tool: Circle, Shortcut: O"},
        {"Draw on image \u2022 Download saves to Downloads \u2022 Share exports edited result",
         "Draw on image, Download saves to Downloads, Share exports edited result"},
        {"Waiting for your first screenshot...", "Waiting for your first screenshot"},
        {"Applying\u2026", "Applying"},
        // A file's own name is read as it is.
        {"Notes...draft.png", "Notes...draft.png"},
        {"\u2022list.png", "\u2022list.png"},
        {"Plain", "Plain"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.shown);
        EXPECT_EQ(AccessibleText::spoken(QString::fromUtf8(testCase.shown)), QString::fromUtf8(testCase.spoken));
    }
}

// A notice says each message as it comes, the same one twice too, as a screen reader reads it; it
// draws nothing.
TEST(SpokenNotice, SaysEachMessageAsItComes)
{
    QWidget view;
    auto* notice = new SpokenNotice(&view);
    QSignalSpy said(notice, &SpokenNotice::said);
    const QString trashed = QStringLiteral("Moved to the Trash: a.png");
    notice->say(trashed);
    notice->say(trashed);
    notice->say(QStringLiteral("Waiting for your first screenshot..."));
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said[0].first().toString(), trashed);
    EXPECT_EQ(said[1].first().toString(), trashed);
    EXPECT_EQ(said[2].first().toString(), QStringLiteral("Waiting for your first screenshot"));
    EXPECT_EQ(notice->message(), QStringLiteral("Waiting for your first screenshot"));
    EXPECT_TRUE(view.findChildren<QWidget*>().isEmpty());
}
