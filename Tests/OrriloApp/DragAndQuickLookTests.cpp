/*
 * Tests for the drag provider and the preview controller. The drag tests check how far stacked
 * drag images are offset, that no session starts for missing files without a window, and that
 * mimeDataFor lists every path it is given. The preview test uses the shared controller and shared
 * panel. It checks that selection sync never opens the panel, that a preview of only missing files
 * opens nothing, and that missing files are dropped from the list, the first existing file being
 * shown in place of a missing one.
 */
#include "LibraryFixture.h"
#include "QuickLookPanel.h"
#include "Services/DragDropProvider.h"
#include "Services/QuickLookPreviewController.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

TEST(DragDropProvider, StackedImagesShiftByFourPointsUpToSixteen)
{
    // Each stacked image moves 4 px right and 4 px up (negative y) from the one before, capped at
    // 16: index 2 gives (8, −8), and index 5 stays at (16, −16).
    const int expected[] = {0, 4, 8, 12, 16, 16};
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(DragDropProvider::imageOffset(index), QPoint(expected[index], -expected[index]));
    }
}

TEST(DragDropProvider, DragsOnlyFilesThatExistAndNeedsAWindow)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString kept = fixture.makeImage(QStringLiteral("kept.png"));
    const QString gone = fixture.makeImage(QStringLiteral("gone.png"));
    store.ingestScreenshot(kept, std::nullopt);
    store.ingestScreenshot(gone, std::nullopt);
    QFile::remove(gone);
    QFile::remove(kept);
    // With both files deleted and no window given, no drag session starts.
    EXPECT_FALSE(DragDropProvider::beginDraggingSession(store.items()));

    // mimeDataFor does not check existence: both deleted paths still appear as URLs, in the order
    // given. The test takes ownership of the returned object.
    const std::unique_ptr<QMimeData> data(DragDropProvider::mimeDataFor({kept, gone}));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(kept), QUrl::fromLocalFile(gone)}));
}

TEST(QuickLookPreviewController, ShowsExistingFilesAndNeverOpensOnASelectionSync)
{
    LibraryFixture fixture;
    const QString a = fixture.makeImage(QStringLiteral("a.png"));
    const QString b = fixture.makeImage(QStringLiteral("b.png"));
    const QString missing = fixture.folder + QStringLiteral("/missing.png");
    QuickLookPreviewController& controller = QuickLookPreviewController::shared();

    // Starts from a hidden panel, since the shared panel may be left over from an earlier test.
    if (QuickLookPanel::sharedPanelExists())
        QuickLookPanel::sharedPanel()->orderOut();
    // Syncing the selection must not open the panel.
    controller.syncSelection(b, {a, b});
    EXPECT_TRUE(!QuickLookPanel::sharedPanelExists() || !QuickLookPanel::sharedPanel()->isPanelVisible());

    controller.preview(missing, {missing});
    EXPECT_TRUE(!QuickLookPanel::sharedPanelExists() || !QuickLookPanel::sharedPanel()->isPanelVisible());

    // The file to show is gone: the first existing one is shown.
    controller.preview(missing, {a, missing, b});
    // The missing file is dropped from the list, so a is shown at index 0 in its place.
    EXPECT_EQ(controller.previewURLs(), (QStringList{a, b}));
    EXPECT_EQ(controller.currentIndex(), 0);
    QuickLookPanel* panel = QuickLookPanel::sharedPanel();
    EXPECT_TRUE(panel->isPanelVisible());
    EXPECT_EQ(panel->currentPath(), a);

    // With the panel visible, syncing moves it to b.
    controller.syncSelection(b, {a, b});
    EXPECT_EQ(panel->currentPath(), b);
    // With two items, the valid indices are 0 and 1, so both −1 and 2 give no item.
    EXPECT_FALSE(controller.previewItemAt(-1).has_value());
    EXPECT_FALSE(controller.previewItemAt(2).has_value());
    panel->orderOut();
}
