#pragma once

#include "Models/ScreenshotItem.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class IslandOverlayPresentationState;
class ScreenshotStore;

// The island's content, filling its panel: a card on the island's glass with the selected
// screenshot large, its file name below, and along the top a strip that moves the island and a
// close control. It observes the library, the settings and the presentation state, and reports
// what the user does through the callbacks the island controller gives it.
class IslandOverlayRootView : public QWidget
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(bool hovering)> onHoverChanged;
        std::function<void()> onClose;
        std::function<void(const ScreenshotItem&)> onOpenQuickLook;
        std::function<void(const ScreenshotItem&)> onOpenEditor;
        std::function<void(QSizeF translation, bool ended)> onWindowDrag;
        std::function<void(bool dragging)> onItemDragStateChanged;
        std::function<void()> onRequestFolderAccess;
    };

    IslandOverlayRootView(ScreenshotStore& store, AppSettings& settings,
                          IslandOverlayPresentationState& presentationState, Callbacks callbacks,
                          QWidget* parent = nullptr);

    // The parts of the card, in the view's coordinates.
    QRectF dragStripRect() const;
    QRectF closeControlRect() const;
    QRectF previewRect() const;

signals:
    // The selected screenshot has been read at the card's size and is drawn from now on.
    void previewImageLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    IslandLayoutMetrics metrics() const;
    IslandThemeTokens tokens() const;
    QRectF contentColumn() const;
    QImage previewImage(const ScreenshotItem& item) const;
    void applySize(IslandSize size);
    void paintSurface(QPainter& painter, const IslandThemeTokens& tokens) const;
    void paintCloseControl(QPainter& painter, const IslandThemeTokens& tokens) const;
    void paintPreview(QPainter& painter, const IslandThemeTokens& tokens,
                      const std::optional<ScreenshotItem>& item) const;
    void paintFileName(QPainter& painter, const IslandThemeTokens& tokens,
                       const std::optional<ScreenshotItem>& item) const;

    ScreenshotStore& m_store;
    AppSettings& m_settings;
    IslandOverlayPresentationState& m_presentationState;
    Callbacks m_callbacks;

    // A press on the strip that may become a drag of the island.
    std::optional<QPointF> m_dragPressGlobal;
    bool m_isDraggingWindow = false;
    // A single click on the preview opens Quick Look unless a second click makes it a double click.
    QTimer m_singleClickTimer;
    std::optional<ScreenshotItem> m_clickedItem;
    bool m_releaseEndsDoubleClick = false;
    // The selected picture read at the card's size.
    mutable QString m_sharpImagePath;
    mutable QSize m_sharpImagePixels;
    mutable QImage m_sharpImage;
};
