#include "UI/Onboarding/DemoLoopFrame.h"

#include <gtest/gtest.h>

TEST(DemoLoopFrame, FollowsTheFourSecondLoop)
{
    const struct
    {
        double phase;
        double flash, selection, island, strip, chips;
    } cases[] = {
        {0.0, 0.28, 1, 0, 0, 0},  {0.05, 0.28, 1, 0, 0, 0}, {0.21, 0.14, 1, 0, 0, 0}, {1.0, 0, 0, 0.2 / 0.45, 0, 0},
        {1.425, 0, 0, 1, 0.5, 0}, {3.0, 0, 0, 1, 1, 1},     {3.999, 0, 0, 1, 1, 1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.phase);
        const DemoLoopFrame frame = DemoLoopFrame::atPhase(testCase.phase);
        EXPECT_NEAR(frame.flashOpacity, testCase.flash, 1e-9);
        EXPECT_NEAR(frame.selectionFade, testCase.selection, 1e-9);
        EXPECT_NEAR(frame.islandProgress, testCase.island, 1e-9);
        EXPECT_NEAR(frame.stripProgress, testCase.strip, 1e-9);
        EXPECT_NEAR(frame.chipProgress, testCase.chips, 1e-9);
    }
    // At one second the island is at 44 % and 95.56 % of its size.
    EXPECT_NEAR(DemoLoopFrame::atPhase(1.0).islandProgress, 0.444, 0.001);
    EXPECT_NEAR(DemoLoopFrame::atPhase(1.0).islandScale(), 0.9556, 0.0001);
}

TEST(DemoLoopFrame, TakesItsPhaseFromTheWallClockSince2001)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(DemoLoopFrame::secondsSinceReferenceDate(reference), 0);
    EXPECT_NEAR(DemoLoopFrame::phase(DemoLoopFrame::secondsSinceReferenceDate(reference.addMSecs(9050))), 1.05, 1e-9);
    // Before the reference date the remainder keeps the sign.
    EXPECT_NEAR(DemoLoopFrame::phase(-5.5), -1.5, 1e-9);
    // Every drawing at the same moment is in step; the loop wraps back to the flash.
    const QDateTime moment(QDate(2025, 6, 1), QTime(12, 0, 3, 999), Qt::UTC);
    EXPECT_EQ(DemoLoopFrame::at(moment).chipProgress, 1);
    EXPECT_EQ(DemoLoopFrame::at(moment.addMSecs(1)).flashOpacity, 0.28);
}
