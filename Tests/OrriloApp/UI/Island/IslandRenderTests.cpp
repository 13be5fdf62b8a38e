/*
 * Renders the island panel through IslandContentFixture, saves each grab under a name built from
 * the content, size and look, and checks the pixels and widget state of the result. Most tests
 * reuse one fixture across their loops: they set the look, then the island size in the library
 * settings, then call controller->show and grab, so each pass reconfigures the same island. Two
 * helpers judge the pixels. pixelsOutsideTheShape counts stray ink outside the rounded outline.
 * showsSample maps points of the sample screenshot into the preview card and compares their
 * colours.
 */
#include "GlyphContrast.h"
#include "IslandContentFixture.h"
#include "UI/Common/ElidedLabel.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/MetaRow/MetaRow.h"
#include "UI/Island/Preview/EmptyStateDetails.h"
#include "UI/Island/Preview/FolderAccessRecoveryView.h"
#include "UI/Island/Preview/MainPreviewLook.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Look = IslandContentFixture::Look;

// The four looks are light and dark, each with and without increased contrast. A test that loops
// over this array repeats every check four times per size.
const Look allLooks[] = {IslandContentFixture::light, IslandContentFixture::dark, IslandContentFixture::lightContrast,
                         IslandContentFixture::darkContrast};

// The same string serves as the saved file's name, via renderPath, and as the failure trace.
QString renderName(const QString& what, IslandSize size, const Look& look)
{
    // Gives "island-<what>-<raw size value>-<look name>".
    return QStringLiteral("island-%1-%2-%3").arg(what, toRawValue(size), QLatin1String(look.name));
}

// Nothing is drawn outside the island's rounded square: every pixel outside the outline (by more
// than the edge's antialiasing) is clear.
int pixelsOutsideTheShape(const QImage& image, double cornerRadius)
{
    // The exact outline would count the antialiased edge pixels whose centres fall just outside
    // it. The outline is therefore grown by one pixel on every side and its corner radius by one.
    QPainterPath inside;
    inside.addRoundedRect(QRectF(image.rect()).adjusted(-1, -1, 1, 1), cornerRadius + 1, cornerRadius + 1);
    int count = 0;
    // Each pixel is tested at its centre (x + 0.5, y + 0.5). Any non-zero alpha outside the grown
    // outline counts.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(QPointF(x + 0.5, y + 0.5)) && image.pixelColor(x, y).alpha() != 0)
                ++count;
    // Callers expect 0.
    return count;
}

// Flat places of the sample (the window's title bar and page, the desktop below the window) show
// on the preview card where its geometry puts them.
bool showsSample(const QImage& island, IslandSize size, const QImage& sample)
{
    // The card rectangle comes from the same layout computation the island uses for this size and
    // panel side.
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
    const QRectF card = IslandRootLayout::compute(metrics, panelSide(size), true).preview;
    // The picture is framed like the library's thumbnails: fitted into a 280 x 220 frame.
    const QRectF frame = MainPreviewLook::imageRect(card, QSizeF(280, 220), metrics);
    // Keeping the aspect ratio means the picture may not fill the frame. For a 200 x 150 frame, a
    // 2:1 sample fits as 200 x 100 and is centred, leaving 25 px above and below.
    const QSizeF fitted = QSizeF(sample.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    const QRectF picture(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    // These points are in sample pixels, so the sample must be larger than 1150 x 850 for
    // pixelColor to read real pixels.
    for (const QPoint inSample : {QPoint(720, 138), QPoint(1150, 300), QPoint(720, 850)}) {
        // Proportional mapping into the fitted picture: a sample x of 720 in a 1440-wide sample
        // lands at picture.left() + picture.width() / 2.
        const QPointF point(picture.left() + inSample.x() * picture.width() / sample.width(),
                            picture.top() + inSample.y() * picture.height() / sample.height());
        const QColor expected = sample.pixelColor(inSample);
        // toPoint rounds to the nearest island pixel.
        const QColor shown = island.pixelColor(point.toPoint());
        // The match fails as soon as any one channel at any one of the three points differs by
        // more than 16.
        if (std::abs(expected.red() - shown.red()) > 16 || std::abs(expected.green() - shown.green()) > 16
            || std::abs(expected.blue() - shown.blue()) > 16)
            return false;
    }
    return true;
}

} // namespace

TEST(IslandRender, AScreenshotAtEverySizeInEveryAppearance)
{
    IslandContentFixture fixture;
    // The library holds one screenshot for all four looks and every size.
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
    for (const Look& look : allLooks) {
        fixture.setLook(look);
        for (const IslandSize size : allCases<IslandSize>()) {
            const QString name = renderName(QStringLiteral("screenshot"), size, look);
            SCOPED_TRACE(name.toStdString());
            fixture.library.settings.setIslandSize(size);
            // The look and size are set before show, and the grab follows show, so each image
            // reflects the current pair.
            fixture.controller->show(std::nullopt);
            const QImage image = fixture.grab();
            // If the render cannot be saved, ASSERT ends the whole test, not just this pass.
            ASSERT_TRUE(image.save(IslandContentFixture::renderPath(name)));
            const QImage sample = IslandContentFixture::sampleScreenshot();
            const int side = int(panelSide(size));
            // The grab is a square whose side is panelSide(size).
            ASSERT_EQ(image.size(), QSize(side, side));
            // The body is checked three pixels above the bottom edge at the centre. The
            // translucent check later reads four pixels up and expects alpha below 255.
            EXPECT_EQ(pixelsOutsideTheShape(image, IslandLayoutMetrics::forSize(size).cornerRadius), 0);
            // The body is opaque where the desktop does not composite windows.
            EXPECT_EQ(image.pixelColor(side / 2, side - 3).alpha(), 255);
            // The preview card shows the screenshot where the card's geometry puts it.
            EXPECT_TRUE(showsSample(image, size, sample)) << name.toStdString();
            // The file name below it.
            EXPECT_EQ(fixture.root().metaRow()->nameLabel()->text(),
                      QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
        }
    }
}

// The close control's cross reads on the glass at 3:1 at least, as a control must, in every look,
// idle (not hovered), where the desktop does not composite windows.
TEST(IslandRender, TheCloseControlReadsOnTheGlass)
{
    // Every look shares the fixture's size, left as it is by the fixture, because this test never
    // sets one.
    IslandContentFixture fixture;
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
    for (const Look& look : allLooks) {
        SCOPED_TRACE(look.name);
        fixture.setLook(look);
        fixture.controller->show(std::nullopt);
        const QImage island = fixture.grab();
        const CloseToolbarButton* close = fixture.root().toolbarRow()->closeButton();
        // Gives the control's rectangle in root coordinates. Cropping the grab there assumes the
        // grab's origin is the root's.
        const QRect area(close->mapTo(&fixture.root(), QPoint(0, 0)), close->size());
        const QImage shown = island.copy(area);
        // The cross alone, where the control draws it: the pixels it covers fully are its own.
        QImage glyph(close->size(), QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        {
            QPainter painter(&glyph);
            painter.setRenderHint(QPainter::Antialiasing);
            const QPointF centre = QRectF(glyph.rect()).center();
            // The glyph box is derived as the control derives it: from the metrics' toolbar icon
            // size through glyphSize and then glyphBox. It is centred in the control's rectangle.
            const double box = IslandToolbarIconButton::glyphBox(
                CloseToolbarButton::glyphSize(fixture.root().metrics().toolbarIconSize));
            SymbolImage::paint(painter, QStringLiteral("xmark"),
                               QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box), Qt::black);
        }
        // The glass at the control's corner, away from the cross; the cross's strokes are thinner
        // than a pixel covers fully, so its ink is where it stands out most.
        const QColor glass = shown.pixelColor(1, 1);
        // The best contrast over pixels at least half covered (alpha >= 128) is kept. A single
        // pixel reaching 3:1 passes the look.
        double strongest = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (glyph.pixelColor(x, y).alpha() >= 128)
                    strongest = std::max(strongest, GlyphContrast::ratio(shown.pixelColor(x, y), glass));
        // On failure, the glass colour is printed to show which background fell short.
        EXPECT_GE(strongest, 3.0) << glass.name().toStdString();
    }
}

TEST(IslandRender, TheCardFollowsAChangeOfLookAndSizeLikeAFreshIsland)
{
    // One fixture is drawn at light and small first, then switched to dark and large. A second
    // fixture starts directly at dark and large.
    IslandContentFixture changed;
    changed.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
    changed.setLook(IslandContentFixture::light);
    changed.library.settings.setIslandSize(IslandSize::small);
    changed.controller->show(std::nullopt);
    // This grab's image is discarded. It only forces a paint at the first look and size before the
    // change.
    changed.grab();
    changed.setLook(IslandContentFixture::dark);
    changed.library.settings.setIslandSize(IslandSize::large);
    changed.controller->show(std::nullopt);
    const QImage afterChange = changed.grab();
    ASSERT_TRUE(afterChange.save(IslandContentFixture::renderPath(QStringLiteral("island-card-after-change"))));

    IslandContentFixture fresh;
    fresh.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
    fresh.setLook(IslandContentFixture::dark);
    fresh.library.settings.setIslandSize(IslandSize::large);
    fresh.controller->show(std::nullopt);
    const QImage expected = fresh.grab();
    ASSERT_TRUE(expected.save(IslandContentFixture::renderPath(QStringLiteral("island-card-fresh"))));
    // Both grabs must be the same size before regions at the same coordinates can be compared.
    ASSERT_EQ(afterChange.size(), expected.size());
    // The card as drawn before the change is not kept.
    const QRect card =
        fresh.preview().cardRect().toAlignedRect().translated(fresh.preview().mapTo(&fresh.panel(), QPoint()));
    // QImage equality compares every pixel, so the card after the change must match the fresh one
    // exactly.
    EXPECT_EQ(afterChange.copy(card), expected.copy(card));
}

TEST(IslandRender, TheGlassWhereTheDesktopComposites)
{
    IslandContentFixture fixture;
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
    // Only light and dark at small and large are rendered here. These images are saved but not
    // asserted on.
    for (const Look& look : {IslandContentFixture::light, IslandContentFixture::dark}) {
        fixture.setLook(look);
        for (const IslandSize size : {IslandSize::small, IslandSize::large}) {
            fixture.library.settings.setIslandSize(size);
            fixture.controller->show(std::nullopt);
            // The boolean passed depends on the look's colorScheme value.
            const QImage image = fixture.grabOverDesktop(look.colorScheme == 1);
            ASSERT_TRUE(image.save(IslandContentFixture::renderPath(renderName(QStringLiteral("glass"), size, look))));
        }
    }
    // Translucent: the body lets the desktop through, and stays inside its shape.
    fixture.library.settings.setIslandSize(IslandSize::medium);
    // Translucency is switched on directly on the root. No show call follows the size change
    // before the grab.
    fixture.root().setTranslucent(true);
    const QImage island = fixture.grab();
    // Reads four pixels above the bottom edge at the centre.
    const int alpha = island.pixelColor(island.width() / 2, island.height() - 4).alpha();
    // Alpha strictly between 150 and 255: partly see-through, yet mostly covering.
    EXPECT_GT(alpha, 150);
    EXPECT_LT(alpha, 255);
    EXPECT_EQ(pixelsOutsideTheShape(island, IslandLayoutMetrics::forSize(IslandSize::medium).cornerRadius), 0);
}

TEST(IslandRender, SeveralSelected)
{
    IslandContentFixture fixture;
    // The three screenshots differ by name, and the first two by the given colour.
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.40.00.png"), QColor(160, 90, 60));
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.41.00.png"), QColor(70, 140, 90));
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.00.png"));
    // The assert below requires that two extending moves from the initial selection leave all
    // three items selected.
    fixture.store().moveSelection(1, true);
    fixture.store().moveSelection(1, true);
    ASSERT_EQ(fixture.store().selectedItems().size(), 3);
    for (const Look& look : {IslandContentFixture::light, IslandContentFixture::dark}) {
        fixture.setLook(look);
        for (const IslandSize size : allCases<IslandSize>()) {
            fixture.library.settings.setIslandSize(size);
            fixture.controller->show(std::nullopt);
            const QImage image = fixture.grab();
            ASSERT_TRUE(
                image.save(IslandContentFixture::renderPath(renderName(QStringLiteral("several"), size, look))));
            EXPECT_EQ(pixelsOutsideTheShape(image, IslandLayoutMetrics::forSize(size).cornerRadius), 0);
            // With several items selected, the meta row's name label shows the count instead of a
            // file name.
            EXPECT_EQ(fixture.root().metaRow()->nameLabel()->text(), QStringLiteral("3 selected"));
        }
    }
}

TEST(IslandRender, TheControlsInUseAtEverySize)
{
    IslandContentFixture fixture;
    // One desktop colour per screenshot. The loop uses all six, and the name embeds i, so each
    // file name is distinct.
    const QColor desktops[] = {QColor(160, 90, 60),  QColor(70, 140, 90),  QColor(120, 80, 160),
                               QColor(58, 110, 165), QColor(190, 150, 60), QColor(60, 130, 140)};
    for (int i = 0; i < 6; ++i)
        fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 11.0%1.00.png").arg(i), desktops[i]);
    // One plain move, then one extending move, leaves a selection that the controls act on.
    fixture.store().moveSelection(1, false);
    fixture.store().moveSelection(1, true);
    // The presentation state is held by reference and changed on every pass.
    IslandOverlayPresentationState& state = fixture.controller->presentationState();
    for (const Look& look : {IslandContentFixture::light, IslandContentFixture::dark}) {
        fixture.setLook(look);
        for (const IslandSize size : allCases<IslandSize>()) {
            const QString name = renderName(QStringLiteral("controls-in-use"), size, look);
            SCOPED_TRACE(name.toStdString());
            fixture.library.settings.setIslandSize(size);
            fixture.controller->show(std::nullopt);
            // The countdown two fifths run.
            state.setShowDismissProgress(true);
            state.setDismissProgress(0.62);
            // Delete is held down (the pill stays on it) while the pointer has moved on to share.
            ToolbarRow* toolbar = fixture.root().toolbarRow();
            IslandToolbarIconButton* trash = toolbar->iconButton(ToolbarControlID::trash);
            IslandToolbarIconButton* share = toolbar->iconButton(ToolbarControlID::share);
            // The press is never released before the grab, so trash stays the active control while
            // hover moves to share.
            QTest::mousePress(trash, Qt::LeftButton, {}, trash->rect().center());
            QEnterEvent enter(QPointF(share->rect().center()), QPointF(share->rect().center()),
                              share->mapToGlobal(QPointF(share->rect().center())));
            QApplication::sendEvent(share, &enter);
            ThumbnailStrip* strip = fixture.root().thumbnailStrip();
            // The pointer is placed over the last visible thumbnail cell, so the strip has a
            // hovered item.
            const QPointF over = strip->cellRect(strip->visibleRange().second).center();
            QMouseEvent move(QEvent::MouseMove, over, strip->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(strip, &move);
            // Waits for the cell animation plus a 120 ms margin so the grab shows the settled
            // hover.
            QTest::qWait(ThumbnailCell::animationMilliseconds + 120);
            const QImage image = fixture.grab();
            ASSERT_TRUE(image.save(IslandContentFixture::renderPath(name)));
            EXPECT_EQ(toolbar->activeControl(), ToolbarControlID::trash);
            EXPECT_TRUE(strip->hoveredItemID().has_value());
            EXPECT_TRUE(share->isHovering());
            // Let go outside the control: nothing is deleted.
            QTest::mouseRelease(trash, Qt::LeftButton, {}, QPoint(-4, -4));
            QEvent leave(QEvent::Leave);
            // Clearing share's hover here lets the next pass start with no hovered control.
            QApplication::sendEvent(share, &leave);
            // All six items remain, because the release outside the control deleted nothing.
            EXPECT_EQ(fixture.store().items().size(), 6);
        }
    }
}

TEST(IslandRender, TheEmptyLibraryAtEverySize)
{
    // No screenshots are added, so the library is empty.
    IslandContentFixture fixture;
    for (const Look& look : allLooks) {
        fixture.setLook(look);
        for (const IslandSize size : allCases<IslandSize>()) {
            fixture.library.settings.setIslandSize(size);
            fixture.controller->show(std::nullopt);
            const QImage image = fixture.grab();
            ASSERT_TRUE(image.save(IslandContentFixture::renderPath(renderName(QStringLiteral("empty"), size, look))));
            EXPECT_EQ(pixelsOutsideTheShape(image, IslandLayoutMetrics::forSize(size).cornerRadius), 0);
            // An empty library shows the placeholder content, hides the meta row and shows the
            // empty-state details.
            EXPECT_EQ(fixture.preview().content(), MainPreview::Content::placeholder);
            EXPECT_FALSE(fixture.root().metaRow()->isVisible());
            EXPECT_TRUE(fixture.root().emptyStateDetails()->isVisible());
        }
    }
}

TEST(IslandRender, FolderAccessAtEverySize)
{
    IslandContentFixture fixture;
    // The screenshot folder is gone, and the home has no Desktop to fall back on.
    QDir(fixture.library.folder).removeRecursively();
    for (const Look& look : allLooks) {
        fixture.setLook(look);
        for (const IslandSize size : allCases<IslandSize>()) {
            SCOPED_TRACE(toRawValue(size).toStdString());
            fixture.library.settings.setIslandSize(size);
            fixture.controller->show(std::nullopt);
            const QImage image = fixture.grab();
            ASSERT_TRUE(
                image.save(IslandContentFixture::renderPath(renderName(QStringLiteral("folder-access"), size, look))));
            // ASSERT, not EXPECT, because the card pointer taken next is only meaningful in this
            // state.
            ASSERT_EQ(fixture.preview().content(), MainPreview::Content::folderAccess);
            FolderAccessRecoveryView* card = fixture.preview().folderAccessView();
            ASSERT_TRUE(card->isVisible());
            // The whole card, its title, its reason and its button fit in the preview.
            const FolderAccessRecoveryView::Layout layout =
                FolderAccessRecoveryView::layoutFor(QSizeF(card->size()), card->folderPath());
            // The card's top and bottom lie within the view's height, and the button lies within
            // its rectangle.
            EXPECT_GE(layout.card.top(), 0);
            EXPECT_LE(layout.card.bottom(), card->height());
            EXPECT_TRUE(QRectF(card->rect()).contains(layout.button));
            // At least one line of explanation is laid out and the path is shown at every size.
            EXPECT_GT(layout.explanationLines, 0);
            EXPECT_TRUE(layout.showsPath);
        }
    }
}
