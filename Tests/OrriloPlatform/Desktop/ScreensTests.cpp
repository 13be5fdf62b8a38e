#include "OrriloPlatform/Desktop/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(Screens, FindsTheFirstFrameHoldingThePoint)
{
    const QList<QRect> frames{QRect(0, 0, 100, 50), QRect(100, 0, 100, 50)};
    const struct
    {
        QPoint point;
        int index;
    } cases[] = {
        {QPoint(0, 0), 0},
        {QPoint(99, 49), 0},
        // The shared edge belongs to the frame that starts there.
        {QPoint(100, 10), 1},
        {QPoint(199, 49), 1},
        {QPoint(200, 10), -1},
        {QPoint(50, 50), -1},
        {QPoint(-1, 0), -1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.point.x() << "," << testCase.point.y());
        EXPECT_EQ(Screens::indexOfFrameContaining(frames, testCase.point), testCase.index);
    }
}

TEST(Screens, DisplayIdentifiersAreStableHashesOfTheScreenName)
{
    EXPECT_EQ(Screens::displayIDForName(QString()), 2166136261u);
    EXPECT_EQ(Screens::displayIDForName(QStringLiteral("a")), 0xe40c292cu);
    EXPECT_NE(Screens::displayIDForName(QStringLiteral("HDMI-1")), Screens::displayIDForName(QStringLiteral("HDMI-2")));
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(Screens::displayID(QGuiApplication::primaryScreen()),
              Screens::displayIDForName(QGuiApplication::primaryScreen()->name()));
    EXPECT_EQ(Screens::main(), QGuiApplication::primaryScreen());
}
