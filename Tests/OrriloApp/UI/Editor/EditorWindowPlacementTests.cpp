#include "UI/Editor/EditorWindowPlacement.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/Views/EditorRootView.h"

#include <gtest/gtest.h>

namespace {

const QSize firstSize(ScreenshotEditorWindow::contentWidth, ScreenshotEditorWindow::contentHeight);
const QSize minimum = EditorRootView::minimumContentSize;
const QMargins decoration = EditorWindowPlacement::assumedDecoration;

// The frame a placement gives the window, its decorations included.
QRect frameOf(const EditorWindowPlacement& placement)
{
    return QRect(placement.framePosition,
                 placement.contentSize
                     + QSize(decoration.left() + decoration.right(), decoration.top() + decoration.bottom()));
}

} // namespace

// Screens as Qt gives them, in points: at 200 % a 1920x1080 monitor has 960x540 of them.
TEST(EditorWindowPlacement, TheFrameOpensInsideTheFreeAreaOfItsScreenAtEveryScale)
{
    struct Case
    {
        const char* name;
        QRect available;
        QSize content;
        QSize minimumContent;
        QPoint framePosition;
    };
    const Case cases[] = {
        // Room enough: the first size, centred, and the editor's own minimum.
        {"1280x800 at 100 %", QRect(0, 0, 1280, 800), firstSize, minimum, QPoint(96, 2)},
        {"1080p at 100 %, top panel", QRect(0, 32, 1920, 1048), firstSize, minimum, QPoint(416, 158)},
        {"second monitor at 100 %", QRect(1920, 0, 2560, 1440), firstSize, minimum, QPoint(2656, 322)},
        {"4K at 200 %", QRect(0, 0, 1920, 1080), firstSize, minimum, QPoint(416, 142)},
        // 200 % on 1080p: the content takes what the area leaves beside the decorations.
        {"1080p at 200 %", QRect(0, 0, 960, 540), QSize(952, 504), QSize(900, 504), QPoint(0, 0)},
        {"1080p at 200 %, bottom panel", QRect(0, 0, 960, 526), QSize(952, 490), QSize(900, 490), QPoint(0, 0)},
        {"1080p at 200 %, second monitor", QRect(960, 0, 960, 540), QSize(952, 504), QSize(900, 504), QPoint(960, 0)},
        {"1080p at 150 %", QRect(0, 0, 1280, 720), QSize(1080, 684), QSize(900, 620), QPoint(96, 0)},
        // Small screens at 100 %.
        {"1366x768", QRect(0, 0, 1366, 768), QSize(1080, 732), minimum, QPoint(139, 0)},
        {"1024x600 netbook, top panel", QRect(0, 24, 1024, 576), QSize(1016, 540), QSize(900, 540), QPoint(0, 24)},
        {"800x600", QRect(0, 0, 800, 600), QSize(792, 564), QSize(792, 564), QPoint(0, 0)},
        // Less room than the decorations themselves: what is left, the title bar on screen.
        {"smaller than a title bar", QRect(10, 20, 12, 30), QSize(4, 1), QSize(4, 1), QPoint(10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorWindowPlacement placement =
            EditorWindowPlacement::inside(c.available, firstSize, minimum, decoration);
        EXPECT_EQ(placement.contentSize, c.content);
        EXPECT_EQ(placement.minimumContentSize, c.minimumContent);
        EXPECT_EQ(placement.framePosition, c.framePosition);
        // The minimum never asks for more than the window has, nor the frame for more than the area.
        EXPECT_TRUE(placement.contentSize.expandedTo(placement.minimumContentSize) == placement.contentSize);
        if (c.available.width() > decoration.left() + decoration.right()
            && c.available.height() > decoration.top() + decoration.bottom())
            EXPECT_TRUE(c.available.contains(frameOf(placement)));
    }
}

TEST(EditorWindowPlacement, TheWindowOpensOnTheScreenOfTheWindowItWasOpenedFrom)
{
    // Two 1080p monitors at 200 %, side by side, and a third below the second.
    const QList<QRect> screens{QRect(0, 0, 960, 540), QRect(960, 0, 960, 540), QRect(960, 540, 960, 540)};
    struct Case
    {
        const char* name;
        std::optional<QRect> openedFrom;
        QPoint pointer;
        int fallback;
        int expected;
    };
    const Case cases[] = {
        {"island on the second, pointer on the first", QRect(1700, 300, 116, 116), QPoint(100, 100), 0, 1},
        {"island on the first, pointer on the third", QRect(20, 400, 116, 116), QPoint(1000, 900), 1, 0},
        {"island on the third", QRect(1800, 960, 116, 116), QPoint(100, 100), 0, 2},
        // An island across the edge of two monitors belongs to the one holding its centre.
        {"island across the edge", QRect(920, 100, 116, 116), QPoint(100, 100), 0, 1},
        // A centre outside every screen: the screen the island covers most.
        {"island's centre beyond the corner", QRect(1880, 1050, 116, 116), QPoint(100, 100), 0, 2},
        {"island wholly off screen: the pointer", QRect(5000, 5000, 116, 116), QPoint(1200, 200), 0, 1},
        // From the tray's menu: the screen under the pointer.
        {"no island, pointer on the third", std::nullopt, QPoint(1500, 700), 0, 2},
        {"no island, pointer on the first", std::nullopt, QPoint(10, 10), 2, 0},
        {"no island, pointer off every screen", std::nullopt, QPoint(-50, -50), 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorWindowPlacement::screenIndex(screens, c.openedFrom, c.pointer, c.fallback), c.expected);
    }
}
