#pragma once

#include "Models/IslandSize.h"
#include "Models/ScreenshotItem.h"
#include "UI/Common/AnimatedValue.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QSet>
#include <QSizeF>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class AppTooltipHost;
class EmptyStateDetails;
class GlassEdgeOverlay;
class IslandContainerEffect;
class IslandItemDrag;
class IslandOverlayPresentationState;
class MainPreview;
class MetaRow;
class ScreenshotStore;
class SpokenNotice;
class ThumbnailStrip;
class ToolbarRow;

// The island's whole content, filling its panel: on a glass body, the toolbar row along the top,
// the selected screenshot large in the preview card, and below it the file-name row and the
// thumbnail strip, or, while the library is empty, a short note on what the island is for. It
// observes the library, the settings and the presentation state, hands its rows plain values,
// and reports what the user does to the library directly or through its signals. It keeps only the state of a drag-out,
// of a press on the preview, and of its first appearance.
class IslandOverlayRootView : public QWidget
{
    Q_OBJECT

public:
    IslandOverlayRootView(ScreenshotStore& store, AppSettings& settings,
                          IslandOverlayPresentationState& presentationState, QWidget* parent = nullptr);
    ~IslandOverlayRootView() override;

    // The rows.
    ToolbarRow* toolbarRow() const { return m_toolbarRow; }
    MainPreview* preview() const { return m_preview; }
    MetaRow* metaRow() const { return m_metaRow; }
    ThumbnailStrip* thumbnailStrip() const { return m_thumbnailStrip; }
    EmptyStateDetails* emptyStateDetails() const { return m_emptyStateDetails; }
    AppTooltipHost* tooltipHost() const { return m_tooltipHost; }
    // What a screen reader is told of a screenshot that arrived or went to the Trash, which the
    // island shows only as a picture.
    SpokenNotice* notice() const { return m_notice; }

    IslandLayoutMetrics metrics() const;
    // The palette in force (between two palettes while the appearance changes).
    IslandThemeTokens tokens() const;
    bool requiresFolderAccess() const;
    double containerOpacity() const;
    double containerScale() const;
    bool isExportDragging() const;
    bool isPreviewHolding() const { return m_isPreviewHolding; }
    bool hasAppeared() const { return m_hasAppeared; }

    // Starts a drag-out of the item (with the selection it leads); true when one started.
    bool beginItemDrag(const ScreenshotItem& item);

    // Whether the glass is translucent: where the desktop composites windows. Decided again every
    // time the island shows.
    void setTranslucent(bool translucent);

signals:
    void hoverChanged(bool hovering);
    void closeRequested();
    void quickLookRequested(const ScreenshotItem& item);
    void editorRequested(const ScreenshotItem& item);
    // The toolbar is dragged by `translation` (y grows downwards) since the press.
    void windowDragged(QSizeF translation, bool ended);
    void itemDragStateChanged(bool dragging);
    // The file-name row's rename field opened or closed.
    void renamingChanged(bool renaming);
    void folderAccessRequested();
    // A sharper (or the first) picture of the selected screenshot is on the preview card.
    void previewImageLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    // Notes a screenshot that just arrived, and says it once the island shows it.
    void noteArrival();
    void sayArrival();
    void applyContainerLook();
    void animateContainer(const AnimationTiming& timing);
    void themeChanged();

    ScreenshotStore& m_store;
    AppSettings& m_settings;
    IslandOverlayPresentationState& m_presentationState;
    IslandSize m_islandSize;
    IslandItemDrag* m_itemDrag;

    MainPreview* m_preview;
    ToolbarRow* m_toolbarRow;
    MetaRow* m_metaRow;
    ThumbnailStrip* m_thumbnailStrip;
    EmptyStateDetails* m_emptyStateDetails;
    GlassEdgeOverlay* m_edge;
    AppTooltipHost* m_tooltipHost;
    SpokenNotice* m_notice;
    // The library's newest arrival as last seen, the arrival not said yet, and the files that went
    // to the Trash from here (an undo brings one back).
    std::optional<QUuid> m_noticedArrival;
    std::optional<QUuid> m_arrival;
    QSet<QString> m_trashedPaths;
    IslandContainerEffect* m_containerEffect;

    bool m_isPreviewHolding = false;
    bool m_hasAppeared = false;
    bool m_isTranslucent = false;
    AnimatedValue m_containerOpacity{0};
    AnimatedValue m_containerScale{0.985};
    // The palette change: from the palette shown when it began to the new one.
    IslandThemeTokens m_themeFrom;
    IslandThemeTokens m_themeTo;
    AnimatedValue m_themeProgress{1};
    AnimatedValue m_darkness{0};
};
