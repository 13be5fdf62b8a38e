#pragma once

#include "Models/ScreenshotItem.h"
#include "UI/Common/AnimatedValue.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"
#include "UI/Island/Preview/MainPreviewGesture.h"
#include "UI/Island/Preview/PreviewImageSource.h"

#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class FolderAccessRecoveryView;
class QGraphicsOpacityEffect;

// The island's large preview card: the selected screenshot fitted edge to edge into a rounded
// card. A click opens it in the preview panel, a double click in the editor, and pressing and
// dragging drags it out. It grows a little while hovered and more while pressed or dragged out,
// and each newly selected picture fades and slides into place. Without a picture it shows the
// folder-access card (empty library, unreadable folder) or its empty placeholder.
//
// The widget reaches `overhang` points beyond the card on every side, so the card's growth and
// shadow have room; only the card takes the pointer.
class MainPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal overhang = 16;

    struct Inputs
    {
        std::optional<ScreenshotItem> selectedItem;
        // The selected item's thumbnail, when it is decoded.
        std::optional<QImage> thumbnail;
        bool isDraggingOut = false;
        bool requiresFolderAccess = false;
        QString folderPath;
        IslandThemeTokens tokens;
        IslandLayoutMetrics metrics;
        // 0 for the light appearance, 1 for dark: the card's material follows it.
        double darkness = 0;
    };

    struct Callbacks
    {
        std::function<void(const ScreenshotItem&)> onOpenQuickLook;
        std::function<void(const ScreenshotItem&)> onOpenEditor;
        std::function<bool(const ScreenshotItem&)> onStartItemDrag;
        std::function<void(bool holding)> onHoldStateChanged;
        std::function<void()> onRequestFolderAccess;
    };

    enum class Content { picture, pending, folderAccess, placeholder };

    explicit MainPreview(Callbacks callbacks, QWidget* parent = nullptr);
    ~MainPreview() override;

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    // The card in the widget's coordinates.
    QRectF cardRect() const;
    Content content() const;
    FolderAccessRecoveryView* folderAccessView() const { return m_folderAccessView; }
    const MainPreviewGesture& gesture() const { return m_gesture; }
    double revealOpacity() const { return m_revealOpacity.value(); }
    double cardScale() const;
    bool isRevealing() const { return m_revealOpacity.isAnimating() || m_revealOffsetY.isAnimating(); }
    PreviewImageSource& imageSource() { return m_imageSource; }

    // Restarts the picture's entrance: transparent and 8 points low, then into place.
    void revealCurrentImage();

signals:
    // A sharper (or the first) picture of the shown screenshot is on the card.
    void pictureLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refreshPicture();
    void updateEmphasis();
    void updateFolderAccessView();
    void setHovering(bool hovering);
    void beginPress(const QPointF& position);
    void paintCard(QPainter& painter, const QRectF& card);
    void drawCard(QPainter& painter, const QRectF& card);
    void paintContent(QPainter& painter, const QRectF& card);
    void paintHoverWash(QPainter& painter, const QRectF& card);
    const QImage& shadowImage(const QRectF& shape, qreal cornerRadius, qreal blurRadius, QImage& cache,
                              QString& cacheKey);

    Callbacks m_callbacks;
    Inputs m_inputs;
    PreviewImageSource m_imageSource;
    PreviewImageSource::Picture m_picture;
    MainPreviewGesture m_gesture;
    AnimatedValue m_emphasis{0};
    AnimatedValue m_revealOpacity{0};
    AnimatedValue m_revealOffsetY{8};
    FolderAccessRecoveryView* m_folderAccessView;
    QGraphicsOpacityEffect* m_folderAccessOpacity;

    // The press in progress: where it began, and whether it is the second press of a double click.
    std::optional<QPointF> m_pressOrigin;
    bool m_pressIsDoubleClick = false;
    bool m_pressMoved = false;
    // A single click opens the preview panel unless a second click makes it a double click.
    QTimer m_singleClickTimer;
    std::optional<ScreenshotItem> m_clickedItem;

    QImage m_cardShadow;
    QString m_cardShadowKey;
    // The card's shadow, material and outline drawn once per look and size, so a repaint copies
    // one picture instead of blending each layer again.
    QImage m_cardLayer;
    QString m_cardLayerKey;
    QPointF m_cardLayerOrigin;
    QImage m_imageShadow;
    QString m_imageShadowKey;
    // The shown picture's non-transparent part, in its pixels, found once per picture.
    qint64 m_opaqueBoundsImageKey = 0;
    QRect m_opaqueBounds;
};
