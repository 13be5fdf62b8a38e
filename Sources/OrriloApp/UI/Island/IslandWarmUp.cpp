/*
 * Renders an off-screen island twice: once as constructed, once with a made-up screenshot. warm
 * creates the panel, the view and the presentation state locally. showScreenshot drives the view's
 * rows by hand, with the layout and inputs the controller would give them. Everything is destroyed
 * when warm returns.
 */
#include "UI/Island/IslandWarmUp.h"

#include "Models/AppSettings.h"
#include "Services/ScreenshotStore.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandOverlayPresentationState.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/IslandPanel.h"
#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/MetaRow/MetaRow.h"
#include "UI/Island/Preview/EmptyStateDetails.h"
#include "UI/Island/Preview/MainPreview.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace IslandWarmUp {
namespace {

// A thumbnail of colour, as a screenshot's.
QImage sampleThumbnail()
{
    // Sized as the store's thumbnails and filled with a diagonal two-colour gradient.
    QImage thumbnail(ScreenshotStore::thumbnailWidth, ScreenshotStore::thumbnailHeight,
                     QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&thumbnail);
    QLinearGradient gradient(0, 0, thumbnail.width(), thumbnail.height());
    gradient.setColorAt(0, QColor(58, 92, 140));
    gradient.setColorAt(1, QColor(170, 120, 160));
    painter.fillRect(thumbnail.rect(), gradient);
    painter.end();
    return thumbnail;
}

// A screenshot as the island shows one; its file is none.
ScreenshotItem sampleScreenshot()
{
    ScreenshotItem item;
    item.id = QUuid::createUuid();
    item.fileURL = QStringLiteral("/Screenshot 2026-01-01 at 09.41.07.png");
    item.createdAt = QDateTime::currentDateTimeUtc();
    item.fileSize = 1234567;
    return item;
}

// The rows as the island shows one screenshot.
void showScreenshot(IslandOverlayRootView& view, const ScreenshotItem& item, double darkness)
{
    const QImage thumbnail = sampleThumbnail();
    const IslandLayoutMetrics metrics = view.metrics();
    const IslandThemeTokens tokens = view.tokens();
    // Passing true for hasSelectedItem yields the meta row and strip rectangles instead of the
    // empty-state block.
    const IslandRootLayout layout = IslandRootLayout::compute(metrics, view.width(), true);
    view.toolbarRow()->setGeometry(layout.toolbarRow.toAlignedRect());
    view.toolbarRow()->setSelectedItem(item);
    MainPreview::Inputs preview;
    preview.selectedItem = item;
    preview.thumbnail = thumbnail;
    preview.tokens = tokens;
    preview.metrics = metrics;
    preview.darkness = darkness;
    const qreal overhang = MainPreview::overhang;
    // The preview widget is larger than its layout slot by MainPreview::overhang on every side,
    // centred on it.
    view.preview()->setGeometry(layout.preview.adjusted(-overhang, -overhang, overhang, overhang).toAlignedRect());
    view.preview()->setInputs(preview);
    // Hides the empty-state block and shows the rows used for a selected item.
    view.emptyStateDetails()->setVisible(false);
    view.metaRow()->setVisible(true);
    view.metaRow()->setGeometry(layout.metaRow.toAlignedRect());
    view.metaRow()->setInputs({item, 1, 0, tokens, metrics});
    view.thumbnailStrip()->setVisible(true);
    view.thumbnailStrip()->setGeometry(layout.thumbnailStrip.toAlignedRect());
    view.thumbnailStrip()->setItems({item});
    // The strip gets its one item both as the selection set and as the current item.
    view.thumbnailStrip()->setSelectedItemIDs({item.id});
    view.thumbnailStrip()->setSelectedItemID(item.id);
    // The strip's cells take their pictures from the library, which has none of this item: its
    // well is made here as a cell makes one.
    ThumbnailCell::makeWellPixmap(thumbnail, view.thumbnailStrip()->geometry(), view.devicePixelRatioF());
}

} // namespace

void warm(ScreenshotStore& store, AppSettings& settings, bool dark)
{
    IslandOverlayPresentationState state;
    state.setAppearanceStyle(dark ? IslandAppearanceStyle::dark : IslandAppearanceStyle::light);
    IslandPanel panel;
    // The panel's side is the square side for the configured island size, truncated to whole
    // pixels.
    const int side = int(panelSide(settings.islandSize()));
    panel.resize(side, side);
    panel.setCornerRadius(IslandLayoutMetrics::forSize(settings.islandSize()).cornerRadius);
    // Parented to the panel, so the view goes with it when the stack-allocated panel is destroyed
    // at return.
    auto* view = new IslandOverlayRootView(store, settings, state, &panel);
    panel.setContentView(view);
    // A native window as the panel's, never mapped.
    panel.winId();
    // The canvas is in device pixels at the panel's ratio: a 300-point panel at ratio 2 gives a
    // 600 × 600 image.
    QImage canvas(panel.size() * panel.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(panel.devicePixelRatioF());
    canvas.fill(Qt::transparent);
    panel.render(&canvas);
    // And once more as it shows a screenshot.
    view->resize(side, side);
    // Darkness is 1 for the dark appearance and 0 for light.
    showScreenshot(*view, sampleScreenshot(), dark ? 1 : 0);
    canvas.fill(Qt::transparent);
    panel.render(&canvas);
}

} // namespace IslandWarmUp
