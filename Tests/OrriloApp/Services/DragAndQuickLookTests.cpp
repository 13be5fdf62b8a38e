/*
 * Tests drag-and-drop helpers and the Quick Look preview controller. It covers the stacking
 * offsets of drag images, refusing a drag when no dragged file exists, and the file URLs put into
 * MIME data. It compares drag images and store thumbnails for each kind of image file against
 * those of a PNG reference decode, and checks which files the shared preview panel shows.
 * LibraryFixture supplies the store and test images. The preview panel is shared by the whole
 * process, so its test hides it first and hides it again at the end.
 */
#include "ImageKinds.h"
#include "LibraryFixture.h"
#include "OrriloPlatform/Windows/QuickLookPanel.h"
#include "Services/DragDropProvider.h"
#include "Services/QuickLookPreviewController.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

TEST(DragDropProvider, StackedImagesShiftByFourPointsUpToSixteen)
{
    // The offset grows by 4 per index and stays at 16 from index 4 on. The y part is the negation
    // of x, so index 2 gives (8, -8).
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
    // Both files are removed after ingesting, so no item in the store exists on disk any more.
    QFile::remove(gone);
    QFile::remove(kept);
    // With none of the items' files existing, no drag session is started.
    EXPECT_FALSE(DragDropProvider::beginDraggingSession(store.items()));

    // mimeDataFor hands back an owned object, held here so it is freed. The URLs follow the given
    // order even though both files are gone.
    const std::unique_ptr<QMimeData> data(DragDropProvider::mimeDataFor({kept, gone}));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(kept), QUrl::fromLocalFile(gone)}));
}

// The dragged image and the island's pictures (its strip cell and its preview card) of every kind
// of image file look like those of the file's full decode.
TEST(DragDropProvider, EveryKindOfImageIsDraggedAndShownInTheIslandAsItself)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("kinds"));
    // Fifteen kinds at 1440×900. Checking the count keeps the loop from quietly passing with fewer
    // kinds.
    const QList<ImageKinds::Kind> kinds = ImageKinds::write(folder, QSize(1440, 900));
    ASSERT_EQ(kinds.size(), 15);
    for (int index = 0; index < kinds.size(); ++index) {
        const ImageKinds::Kind& kind = kinds.at(index);
        SCOPED_TRACE(kind.name.toStdString());
        // Each kind gets its own reference file, named by index, so no reference overwrites
        // another.
        const QString reference =
            ImageKinds::writeReference(kind.path, folder + QStringLiteral("/reference-%1.png").arg(index));
        EXPECT_LT(ImageKinds::meanChannelDifference(DragDropProvider::dragImage(kind.path),
                                                    DragDropProvider::dragImage(reference)),
                  ImageKinds::tolerance);
        for (const QSize frame :
             {QSize(ScreenshotStore::thumbnailWidth, ScreenshotStore::thumbnailHeight), QSize(560, 440)}) {
            const std::optional<QImage> shown = ScreenshotStore::makeThumbnail(kind.path, {}, frame);
            const std::optional<QImage> expected = ScreenshotStore::makeThumbnail(reference, {}, frame);
            ASSERT_TRUE(shown && expected);
            EXPECT_LT(ImageKinds::meanChannelDifference(*shown, *expected), ImageKinds::tolerance);
        }
    }
}

TEST(QuickLookPreviewController, ShowsExistingFilesAndNeverOpensOnASelectionSync)
{
    LibraryFixture fixture;
    const QString a = fixture.makeImage(QStringLiteral("a.png"));
    const QString b = fixture.makeImage(QStringLiteral("b.png"));
    const QString missing = fixture.folder + QStringLiteral("/missing.png");
    QuickLookPreviewController& controller = QuickLookPreviewController::shared();

    // The panel may be left open by earlier code in this process, so it is hidden before checking
    // that a sync does not open it.
    if (QuickLookPanel::sharedPanelExists())
        QuickLookPanel::sharedPanel()->orderOut();
    controller.syncSelection(b, {a, b});
    EXPECT_TRUE(!QuickLookPanel::sharedPanelExists() || !QuickLookPanel::sharedPanel()->isPanelVisible());

    // When no listed file exists, the panel stays closed.
    controller.preview(missing, {missing});
    EXPECT_TRUE(!QuickLookPanel::sharedPanelExists() || !QuickLookPanel::sharedPanel()->isPanelVisible());

    // The file to show is gone: the first existing one is shown.
    controller.preview(missing, {a, missing, b});
    // Missing files are dropped from the list, and the index points to the first remaining file,
    // a.
    EXPECT_EQ(controller.previewURLs(), (QStringList{a, b}));
    EXPECT_EQ(controller.currentIndex(), 0);
    QuickLookPanel* panel = QuickLookPanel::sharedPanel();
    EXPECT_TRUE(panel->isPanelVisible());
    EXPECT_EQ(panel->currentPath(), a);

    // Once the panel is open, a selection sync moves it to the newly selected file.
    controller.syncSelection(b, {a, b});
    EXPECT_EQ(panel->currentPath(), b);
    // Indexes below 0 or at the list's length (2 here) give no item.
    EXPECT_FALSE(controller.previewItemAt(-1).has_value());
    EXPECT_FALSE(controller.previewItemAt(2).has_value());
    panel->orderOut();
}
