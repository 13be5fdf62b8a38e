#include "OrriloPlatform/Desktop/GlobalButtonPresses.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

// A click of no length on the bare desktop, away from the test's own window.
bool clickOnDesktop(const QString& button)
{
    return xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("500"), QStringLiteral("click"), button});
}

// The test's own window, which counts the presses it receives.
class Anchor : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

struct Counter
{
    explicit Counter(GlobalButtonPresses& presses)
    {
        QObject::connect(&presses, &GlobalButtonPresses::pressed, &presses, [this] { ++count; });
    }
    int count = 0;
};

} // namespace

// Every click is reported however short, on the desktop too; a wheel's turn is no click. Watchers
// come and go independently: one that stops leaves the others hearing.
TEST(GlobalButtonPressesOnX11, ReportsEveryClickButNoWheelToEachWatcher)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    // The server moves the pointer only while some window is mapped.
    Anchor anchor;
    anchor.setGeometry(10, 10, 40, 40);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));

    GlobalButtonPresses first;
    GlobalButtonPresses second;
    Counter firstPresses(first);
    Counter secondPresses(second);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());

    ASSERT_TRUE(clickOnDesktop(QStringLiteral("1")));
    ASSERT_TRUE(clickOnDesktop(QStringLiteral("3")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPresses.count == 2 && secondPresses.count == 2; }, 10000));
    // The wheel turns before a click on the test's window: once the window has the click, every
    // report before it has come.
    ASSERT_TRUE(clickOnDesktop(QStringLiteral("4")));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("30"), QStringLiteral("30"),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return anchor.presses == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(secondPresses.count, 3);
    EXPECT_EQ(firstPresses.count, 3);

    first.stop();
    ASSERT_TRUE(clickOnDesktop(QStringLiteral("1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondPresses.count == 4; }, 10000));
    EXPECT_EQ(firstPresses.count, 3);

    second.stop();
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(clickOnDesktop(QStringLiteral("1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstPresses.count == 4; }, 10000));
    EXPECT_EQ(secondPresses.count, 4);
}
