/*
 * Checks the screen helpers that find a point among screen frames, turn device pixels into Qt's
 * scaled points, and derive a numeric display identifier from a screen's name; each table row runs
 * under SCOPED_TRACE so a failure names its input point.
 */
#include "OrriloPlatform/Desktop/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(Screens, FindsTheFirstFrameHoldingThePoint)
{
    // QRect's right edge is x + width - 1, so the first frame covers x 0 to 99 and the second 100
    // to 199; x 200, y 50 and x -1 lie outside both and give -1.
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

// Trays and X11 give points in device pixels; at 200 % Qt's points are half as many, each screen
// keeping its top-left corner.
TEST(Screens, DevicePixelsBecomeQtsPointsOnTheScreenThatHoldsThem)
{
    // Each screen is its geometry in Qt points with its scale: the first, at 2.0, spans device
    // pixels 0 to 1919 by 0 to 1079, so (1890, 12) halves to (945, 6) and (1919, 1079) drops the
    // half to (959, 539); at 1.0, (2000, 30) is unchanged.
    const QList<QPair<QRect, qreal>> screens{{QRect(0, 0, 960, 540), 2.0}, {QRect(1920, 0, 1280, 800), 1.0}};
    const struct
    {
        QPoint device;
        QPoint points;
    } cases[] = {
        {QPoint(1890, 12), QPoint(945, 6)},
        {QPoint(0, 0), QPoint(0, 0)},
        {QPoint(1919, 1079), QPoint(959, 539)},
        {QPoint(2000, 30), QPoint(2000, 30)},
        // Held by no screen: as it is.
        {QPoint(5000, 5000), QPoint(5000, 5000)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.device.x() << "," << row.device.y());
        EXPECT_EQ(Screens::fromDevicePixels(row.device, screens), row.points);
    }
}

TEST(Screens, DisplayIdentifiersAreStableHashesOfTheScreenName)
{
    // The empty name and "a" are pinned to fixed values so identifiers stay the same from run to
    // run.
    EXPECT_EQ(Screens::displayIDForName(QString()), 2166136261u);
    EXPECT_EQ(Screens::displayIDForName(QStringLiteral("a")), 0xe40c292cu);
    EXPECT_NE(Screens::displayIDForName(QStringLiteral("HDMI-1")), Screens::displayIDForName(QStringLiteral("HDMI-2")));
    // Stops the test when there is no primary screen, since the next lines dereference it.
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(Screens::displayID(QGuiApplication::primaryScreen()),
              Screens::displayIDForName(QGuiApplication::primaryScreen()->name()));
    EXPECT_EQ(Screens::main(), QGuiApplication::primaryScreen());
}
