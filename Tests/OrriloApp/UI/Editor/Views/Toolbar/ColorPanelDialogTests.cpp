// The colour panel's dialog closed from the keyboard: it hands the keyboard to the control it
// serves and goes once that control's window holds it, and goes all the same when that window
// cannot take it.
#include "UI/Editor/Views/Toolbar/ColorPanelDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(ColorPanelDialog, ClosedWithTheKeyboardItHandsItToItsControlAndGoesWhetherOrNotItCouldBeTaken)
{
    struct Case
    {
        const char* name;
        // The control's window is shown, so it can take the keyboard.
        bool shown;
    };
    for (const Case& test :
         {Case{"a window that takes the keyboard", true}, Case{"a window that cannot take it", false}}) {
        SCOPED_TRACE(test.name);
        QWidget window;
        auto* control = new QPushButton(QStringLiteral("Custom"), &window);
        if (test.shown) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        ColorPanelDialog dialog;
        dialog.setOption(QColorDialog::DontUseNativeDialog, true);
        dialog.setKeyboardTarget([control] { return control; });
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        if (test.shown) {
            EXPECT_EQ(QApplication::activeWindow(), &window);
            EXPECT_EQ(QApplication::focusWidget(), control);
        }
    }
}
