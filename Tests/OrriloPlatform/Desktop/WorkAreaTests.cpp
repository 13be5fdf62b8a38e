/*
 * Checks WorkArea::screenLessStruts, which takes one screen's rectangle, the size of the whole X
 * root and the docks' struts. It returns the part of the screen that the struts leave free. Each
 * strut edge gives a depth from that edge of the root and an inclusive span along it, so a strip
 * takes space only from screens it reaches. Where several struts press on one edge, the deepest
 * one counts.
 */
#include "OrriloPlatform/Desktop/WorkArea.h"

#include <gtest/gtest.h>

TEST(WorkArea, TheDocksStripsComeOffTheScreensTheyReachInto)
{
    // The root size is passed apart from the screen. With one screen they are the same; wide and
    // tall are roots of two screens.
    const QSize single(1280, 800);
    // Two screens side by side, and two stacked.
    const QSize wide(2560, 800);
    const QSize tall(1280, 1600);
    // Worked rows: top 28 and left 48 give 48,28 and 1232x772, even though the left span covers
    // only y 100 to 400. On the tall root a 20-pixel bottom strip covers y 1580 to 1599, which
    // lies inside the lower screen (y 800 to 1599) and misses the upper one. Strips of 500 and 400
    // on an 800-high screen leave an empty QRect.
    const struct
    {
        const char* name;
        QRect screen;
        QSize root;
        QList<WorkArea::Strut> struts;
        QRect area;
    } cases[] = {
        {"no dock", QRect(0, 0, 1280, 800), single, {}, QRect(0, 0, 1280, 800)},
        {"a bar along the bottom (i3bar)",
         QRect(0, 0, 1280, 800),
         single,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 0, .bottomEndX = 1279}},
         QRect(0, 0, 1280, 780)},
        {"a panel on top and a dock at the left",
         QRect(0, 0, 1280, 800),
         single,
         {WorkArea::Strut{.top = 28, .topStartX = 0, .topEndX = 1279},
          WorkArea::Strut{.left = 48, .leftStartY = 100, .leftEndY = 400}},
         QRect(48, 28, 1232, 772)},
        {"the deeper of two bars on one edge wins",
         QRect(0, 0, 1280, 800),
         single,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 0, .bottomEndX = 1279},
          WorkArea::Strut{.bottom = 32, .bottomStartX = 0, .bottomEndX = 600}},
         QRect(0, 0, 1280, 768)},
        {"a bar on the right screen leaves the left one whole",
         QRect(0, 0, 1280, 800),
         wide,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 1280, .bottomEndX = 2559}},
         QRect(0, 0, 1280, 800)},
        {"a bar on the right screen",
         QRect(1280, 0, 1280, 800),
         wide,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 1280, .bottomEndX = 2559}},
         QRect(1280, 0, 1280, 780)},
        {"a bar at the bottom of the X screen misses the upper screen",
         QRect(0, 0, 1280, 800),
         tall,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 0, .bottomEndX = 1279}},
         QRect(0, 0, 1280, 800)},
        {"and takes from the lower one",
         QRect(0, 800, 1280, 800),
         tall,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 0, .bottomEndX = 1279}},
         QRect(0, 800, 1280, 780)},
        {"a span that ends before it starts covers nothing",
         QRect(0, 0, 1280, 800),
         single,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 900, .bottomEndX = 100}},
         QRect(0, 0, 1280, 800)},
        {"a strip beyond the X screen is held to it",
         QRect(0, 0, 1280, 800),
         single,
         {WorkArea::Strut{.bottom = 20, .bottomStartX = 0, .bottomEndX = 100000}},
         QRect(0, 0, 1280, 780)},
        {"strips that cover the whole screen leave nothing",
         QRect(0, 0, 1280, 800),
         single,
         {WorkArea::Strut{.top = 500, .topStartX = 0, .topEndX = 1279},
          WorkArea::Strut{.bottom = 400, .bottomStartX = 0, .bottomEndX = 1279}},
         QRect()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Only the returned rectangle is compared, and the trace names the row that failed.
        EXPECT_EQ(WorkArea::screenLessStruts(testCase.screen, testCase.root, testCase.struts), testCase.area);
    }
}
