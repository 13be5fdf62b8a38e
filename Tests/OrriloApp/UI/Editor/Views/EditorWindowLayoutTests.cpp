#include "ClippedWidgets.h"
#include "EditorViewFixture.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Editor/EditorWindowPlacement.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorHintLine.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "UI/Editor/Views/EditorWindowAccessor.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

TEST(EditorWindowLayout, ToolbarAboveTheCanvasWithinTheMinimumSize)
{
    EditorViewFixture fixture;
    EditorRootView* root = fixture.root();
    EXPECT_EQ(fixture.window->size(), QSize(1080, 760));
    EXPECT_EQ(root->geometry(), fixture.window->rect());
    // The canvas takes what the row leaves (all of it while the inspector is away) above the hint
    // line, which lies below it, clear of the picture.
    const int hint = fixture.root()->hintLine()->height();
    EXPECT_GE(hint, 11);
    EXPECT_EQ(fixture.canvas()->geometry(), QRect(12, 56, 1056, 692 - hint));
    EXPECT_EQ(fixture.root()->hintLine()->geometry(), QRect(12, 56 + 692 - hint + 4, 1056, hint));
    // The window cannot be made smaller than 900 x 620.
    EXPECT_EQ(fixture.window->minimumSizeHint().expandedTo(fixture.window->minimumSize()), QSize(900, 620));
    fixture.window->resize(400, 300);
    fixture.settle();
    EXPECT_EQ(fixture.window->size(), QSize(900, 620));
    EXPECT_EQ(fixture.canvas()->size(), QSize(876, 552 - hint));
    EXPECT_GT(fixture.canvas()->canvasGeometry().imageRect.width(), 800);
    saveRender(fixture.grab(2), QStringLiteral("editor-window-minimum-light"));
    // Tooltips are drawn over the whole content.
    EXPECT_EQ(AppTooltipHost::hostFor(fixture.toolbar()), root->tooltipHost());
}

// Where the screen has less room than the first size or the minimum (a 1080p monitor at 200 % has
// 960x540 points, less its panels), the window takes what the screen leaves and may be made that
// small: nothing is cut off, the toolbar keeps its whole width and the canvas shows the whole
// screenshot, smaller.
TEST(EditorWindowLayout, ASmallScreensRoomHoldsTheWholeEditor)
{
    struct Case
    {
        const char* name;
        QRect available;
    };
    const Case cases[] = {
        {"1080p-at-200-percent", QRect(0, 0, 960, 540)},
        {"1080p-at-200-percent-with-a-panel", QRect(0, 0, 960, 514)},
        {"1280x800-at-150-percent", QRect(0, 0, 853, 533)},
        {"800x600", QRect(0, 0, 800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool dark : {false, true}) {
            DarkAppearance appearance(dark);
            EditorViewFixture fixture;
            const EditorWindowPlacement placement = EditorWindowPlacement::inside(
                c.available, QSize(ScreenshotEditorWindow::contentWidth, ScreenshotEditorWindow::contentHeight),
                EditorRootView::minimumContentSize, EditorWindowPlacement::assumedDecoration);
            fixture.window->setMinimumContentSize(placement.minimumContentSize);
            fixture.window->resize(placement.contentSize);
            fixture.settle();
            EXPECT_EQ(fixture.window->size(), placement.contentSize);
            EXPECT_TRUE(QRect(QPoint(0, 0), placement.contentSize).contains(fixture.toolbar()->geometry()));
            EXPECT_EQ(fixture.toolbar()->width(), fixture.toolbar()->sizeHint().width());
            EXPECT_EQ(clippedWidgets(fixture.window.get()), QStringList());
            const QRectF image = fixture.canvas()->canvasGeometry().imageRect;
            EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(fixture.canvas()->size())).contains(image));
            EXPECT_GT(image.height(), 0.6 * fixture.canvas()->height());
            saveRender(fixture.grab(2),
                       QStringLiteral("editor-window-%1-%2")
                           .arg(QLatin1String(c.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
            // The user may make it as small as the room, not smaller.
            fixture.window->resize(1, 1);
            fixture.settle();
            EXPECT_EQ(fixture.window->size(), placement.minimumContentSize);
        }
    }
}

// A window manager that keeps windows inside the work area may give the window less than its
// minimum (at 200 % under marco or metacity): the content is laid out in what it was given, every
// control shows whole, and the hint line lies below the picture, never over it.
TEST(EditorWindowLayout, AWindowGivenLessThanItsMinimumShowsEveryControlAndTheHintBelowThePicture)
{
    for (const QSize given : {QSize(952, 470), QSize(880, 420), QSize(700, 360)}) {
        SCOPED_TRACE(testing::Message() << given.width() << "x" << given.height());
        EditorViewFixture fixture;
        fixture.window->windowHandle()->resize(given);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.window->size() == given; }, 2000));
        fixture.settle();
        EditorRootView* root = fixture.root();
        EXPECT_EQ(root->geometry(), fixture.window->rect());
        EXPECT_EQ(clippedWidgets(fixture.window.get()), QStringList());
        EXPECT_TRUE(fixture.window->rect().contains(fixture.toolbar()->geometry()));
        EXPECT_EQ(fixture.toolbar()->width(), fixture.toolbar()->sizeHint().width());
        const QRect hint = root->hintLine()->geometry();
        EXPECT_TRUE(fixture.window->rect().contains(hint));
        EXPECT_FALSE(fixture.imageRectInWindow().intersects(QRectF(hint)));
        EXPECT_GT(fixture.canvas()->canvasGeometry().imageRect.height(), 100);
        saveRender(fixture.grab(2), QStringLiteral("editor-window-given-%1x%2").arg(given.width()).arg(given.height()));
    }
}

TEST(EditorWindowLayout, TheInspectorSlidesInBesideTheCanvas)
{
    EditorViewFixture fixture;
    EditorRootView* root = fixture.root();
    // Without a panel the flag shows nothing.
    root->setInspectorPanel(nullptr);
    fixture.state().setShowBackgroundInspector(true);
    fixture.settle();
    EXPECT_EQ(fixture.canvas()->width(), 1056);

    auto* panel = new QWidget;
    root->setInspectorPanel(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->inspectorProgress() == 1.0; }, 2000));
    fixture.settle();
    EXPECT_EQ(fixture.canvas()->width(), 1056 - 290 - 12);
    EXPECT_EQ(panel->width(), 290);
    EXPECT_EQ(panel->mapTo(root, QPoint(0, 0)).x(), 12 + 1056 - 290);

    fixture.state().setShowBackgroundInspector(false);
    // It slides out over 0.18 s.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return root->inspectorProgress() > 0.0 && root->inspectorProgress() < 1.0; }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->inspectorProgress() == 0.0; }, 2000));
    fixture.settle();
    EXPECT_EQ(fixture.canvas()->width(), 1056);
}

TEST(EditorWindowLayout, TheHostWindowNumberFollowsTheViewsWindow)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    EXPECT_EQ(state.hostWindowNumber(), fixture.window->windowNumber());

    // The view moves into another window: the number follows on the next turn.
    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    EditorRootView* root = fixture.root();
    layout->addWidget(root);
    other.show();
    QApplication::processEvents();
    EXPECT_EQ(state.hostWindowNumber(), EditorWindowAccessor::windowNumber(&other));
    EXPECT_NE(state.hostWindowNumber(), fixture.window->windowNumber());

    // Out of every window: absent.
    root->setParent(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(state.hostWindowNumber(), std::nullopt);
    root->setParent(fixture.window.get());
    fixture.window->layout()->addWidget(root);
    QApplication::processEvents();
    EXPECT_EQ(state.hostWindowNumber(), fixture.window->windowNumber());
}
