#include "UI/Island/IslandOverlayRootView.h"

#include "ImageLoader.h"
#include "Models/AppSettings.h"
#include "Services/ScreenshotStore.h"
#include "UI/Island/IslandOverlayPresentationState.h"

#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent>
#include <cmath>

namespace {

// Stands in for the blurred desktop behind the glass, which this platform does not provide.
QColor materialColor(IslandAppearanceStyle style)
{
    return style == IslandAppearanceStyle::dark ? QColor(38, 38, 42) : QColor(242, 242, 245);
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

IslandOverlayRootView::IslandOverlayRootView(ScreenshotStore& store, AppSettings& settings,
                                             IslandOverlayPresentationState& presentationState, Callbacks callbacks,
                                             QWidget* parent)
    : QWidget(parent), m_store(store), m_settings(settings), m_presentationState(presentationState),
      m_callbacks(std::move(callbacks))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    applySize(m_settings.islandSize());

    auto redraw = [this] { update(); };
    connect(&m_store, &ScreenshotStore::itemsChanged, this, redraw);
    connect(&m_store, &ScreenshotStore::selectedItemIDChanged, this, redraw);
    connect(&m_store, &ScreenshotStore::selectedItemIDsChanged, this, redraw);
    connect(&m_presentationState, &IslandOverlayPresentationState::appearanceStyleChanged, this, redraw);
    connect(&m_presentationState, &IslandOverlayPresentationState::increaseContrastChanged, this, redraw);
    connect(&m_settings, &AppSettings::islandSizeChanged, this, [this](IslandSize size) { applySize(size); });

    m_singleClickTimer.setSingleShot(true);
    m_singleClickTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleClickTimer, &QTimer::timeout, this, [this] {
        if (m_clickedItem && m_callbacks.onOpenQuickLook)
            m_callbacks.onOpenQuickLook(*m_clickedItem);
        m_clickedItem.reset();
    });
}

IslandLayoutMetrics IslandOverlayRootView::metrics() const
{
    return IslandLayoutMetrics::forSize(m_settings.islandSize());
}

IslandThemeTokens IslandOverlayRootView::tokens() const
{
    return IslandThemeTokens::forAppearance(m_presentationState.appearanceStyle(),
                                            m_presentationState.increaseContrast());
}

void IslandOverlayRootView::applySize(IslandSize size)
{
    const int side = int(panelSide(size));
    setFixedSize(side, side);
    update();
}

QRectF IslandOverlayRootView::contentColumn() const
{
    const IslandLayoutMetrics m = metrics();
    return QRectF(rect()).adjusted(m.horizontalPadding, m.topPadding, -m.horizontalPadding, -m.bottomPadding);
}

QRectF IslandOverlayRootView::dragStripRect() const
{
    const QRectF column = contentColumn();
    return QRectF(column.left(), column.top(), column.width(), metrics().toolbarHeight);
}

QRectF IslandOverlayRootView::closeControlRect() const
{
    const QRectF strip = dragStripRect();
    const double side = metrics().toolbarControlSize;
    return QRectF(strip.right() - side, strip.center().y() - side / 2, side, side);
}

QRectF IslandOverlayRootView::previewRect() const
{
    const IslandLayoutMetrics m = metrics();
    const QRectF strip = dragStripRect();
    return QRectF(strip.left() + m.previewHorizontalInset, strip.bottom() + m.toolbarToPreviewSpacing,
                  strip.width() - 2 * m.previewHorizontalInset, m.previewHeight);
}

QImage IslandOverlayRootView::previewImage(const ScreenshotItem& item) const
{
    // The thumbnail shows at once; the picture at the card's own size follows from a background
    // read, so large islands stay sharp.
    const QSize pixels = (previewRect().size() * devicePixelRatioF()).toSize();
    if (m_sharpImagePath != item.fileURL || m_sharpImagePixels != pixels) {
        m_sharpImagePath = item.fileURL;
        m_sharpImagePixels = pixels;
        m_sharpImage = QImage();
        QPointer<const IslandOverlayRootView> weakSelf(this);
        const QString path = item.fileURL;
        auto* watcher = new QFutureWatcher<QImage>(const_cast<IslandOverlayRootView*>(this));
        connect(watcher, &QFutureWatcher<QImage>::finished, watcher, [weakSelf, watcher, path, pixels] {
            watcher->deleteLater();
            if (!weakSelf || weakSelf->m_sharpImagePath != path || weakSelf->m_sharpImagePixels != pixels)
                return;
            auto* view = const_cast<IslandOverlayRootView*>(weakSelf.data());
            view->m_sharpImage = watcher->result();
            view->update();
            emit view->previewImageLoaded();
        });
        watcher->setFuture(QtConcurrent::run([path, pixels] {
            const auto loaded = ImageLoader::loadFitting(path, pixels);
            return loaded ? loaded->image : QImage();
        }));
    }
    if (!m_sharpImage.isNull())
        return m_sharpImage;
    if (item.thumbnail && !item.thumbnail->isNull())
        return *item.thumbnail;
    return QImage();
}

void IslandOverlayRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const IslandThemeTokens theme = tokens();
    const std::optional<ScreenshotItem> item = m_store.selectedItem();
    paintSurface(painter, theme);
    paintCloseControl(painter, theme);
    paintPreview(painter, theme, item);
    paintFileName(painter, theme, item);
}

void IslandOverlayRootView::paintSurface(QPainter& painter, const IslandThemeTokens& theme) const
{
    const double radius = metrics().cornerRadius;
    const QRectF outer = QRectF(rect());
    const QPainterPath shape = roundedRect(outer, radius);
    painter.fillPath(shape, materialColor(m_presentationState.appearanceStyle()));
    painter.fillPath(shape, theme.containerTint);
    painter.fillPath(shape, theme.surfaceBackground);
    QLinearGradient highlight(outer.topLeft(), QPointF(outer.left(), outer.top() + 2 * radius));
    highlight.setColorAt(0, theme.containerTopHighlight);
    highlight.setColorAt(1, withOpacity(theme.containerTopHighlight, 0));
    painter.fillPath(shape, highlight);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.edgeStrokeColor, 1));
    painter.drawPath(roundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    painter.setPen(QPen(theme.innerStrokeColor, 1));
    painter.drawPath(roundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5));
}

void IslandOverlayRootView::paintCloseControl(QPainter& painter, const IslandThemeTokens& theme) const
{
    const QRectF control = closeControlRect();
    const double glyph = std::max(metrics().toolbarIconSize * 0.72, 11.0);
    const QRectF cross(control.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    const QRectF inner = cross.adjusted(glyph * 0.18, glyph * 0.18, -glyph * 0.18, -glyph * 0.18);
    painter.setPen(QPen(withOpacity(theme.iconPrimary, 0.92), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomLeft());
}

void IslandOverlayRootView::paintPreview(QPainter& painter, const IslandThemeTokens& theme,
                                         const std::optional<ScreenshotItem>& item) const
{
    const IslandLayoutMetrics m = metrics();
    const QRectF well = previewRect();
    const QPainterPath wellShape = roundedRect(well, m.previewCornerRadius);
    painter.fillPath(wellShape, theme.previewWellFill);

    const QImage image = item ? previewImage(*item) : QImage();
    if (!image.isNull()) {
        const QRectF area =
            well.adjusted(m.previewContentInset, m.previewContentInset, -m.previewContentInset, -m.previewContentInset);
        const QSizeF fitted = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.save();
        painter.setClipPath(roundedRect(target, std::max(m.previewCornerRadius - m.previewContentInset, 4.0)));
        painter.drawImage(target, image);
        painter.restore();
    } else {
        // No picture: a simple photo glyph in the middle of the well.
        const double side = std::min(well.height() * 0.28, 44.0);
        const QRectF frame(well.center() - QPointF(side * 0.6, side / 2), QSizeF(side * 1.2, side));
        painter.setPen(QPen(withOpacity(theme.iconSecondary, 0.8), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, side * 0.14, side * 0.14);
        QPainterPath hills;
        hills.moveTo(frame.left() + side * 0.12, frame.bottom() - side * 0.16);
        hills.lineTo(frame.left() + side * 0.48, frame.top() + side * 0.45);
        hills.lineTo(frame.left() + side * 0.74, frame.bottom() - side * 0.36);
        hills.lineTo(frame.left() + side * 0.88, frame.top() + side * 0.58);
        hills.lineTo(frame.right() - side * 0.12, frame.bottom() - side * 0.16);
        painter.drawPath(hills);
        painter.drawEllipse(QPointF(frame.right() - side * 0.32, frame.top() + side * 0.28), side * 0.08, side * 0.08);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.previewWellStroke, 1));
    painter.drawPath(roundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), m.previewCornerRadius - 0.5));
    painter.setPen(QPen(theme.previewWellHighlightStroke, 1));
    painter.drawPath(roundedRect(well.adjusted(1.5, 1.5, -1.5, -1.5), m.previewCornerRadius - 1.5));
}

void IslandOverlayRootView::paintFileName(QPainter& painter, const IslandThemeTokens& theme,
                                          const std::optional<ScreenshotItem>& item) const
{
    const IslandLayoutMetrics m = metrics();
    const QRectF preview = previewRect();
    const QRectF row(preview.left() + 4, preview.bottom() + m.previewToMetaSpacing, preview.width() - 8,
                     m.metadataHeight);
    QFont font = painter.font();
    font.setPixelSize(int(std::lround(m.metadataHeight * 0.54)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QString text = item ? QFileInfo(item->fileURL).fileName() : QStringLiteral("No screenshot yet");
    painter.setPen(withOpacity(theme.textPrimary, item ? theme.filenameOpacity : 0.96));
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideMiddle, int(row.width())));
}

void IslandOverlayRootView::enterEvent(QEnterEvent*)
{
    if (m_callbacks.onHoverChanged)
        m_callbacks.onHoverChanged(true);
}

void IslandOverlayRootView::leaveEvent(QEvent*)
{
    if (m_callbacks.onHoverChanged)
        m_callbacks.onHoverChanged(false);
}

void IslandOverlayRootView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->position();
    if (closeControlRect().contains(position))
        return;
    if (dragStripRect().contains(position))
        m_dragPressGlobal = event->globalPosition();
}

void IslandOverlayRootView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragPressGlobal || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->globalPosition() - *m_dragPressGlobal;
    // A drag starts once the pointer has moved by a point.
    if (!m_isDraggingWindow && std::hypot(translation.x(), translation.y()) < 1)
        return;
    m_isDraggingWindow = true;
    if (m_callbacks.onWindowDrag)
        m_callbacks.onWindowDrag(QSizeF(translation.x(), translation.y()), false);
}

void IslandOverlayRootView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->position();
    if (m_releaseEndsDoubleClick) {
        m_releaseEndsDoubleClick = false;
        return;
    }
    if (m_isDraggingWindow) {
        const QPointF translation = event->globalPosition() - *m_dragPressGlobal;
        m_isDraggingWindow = false;
        m_dragPressGlobal.reset();
        if (m_callbacks.onWindowDrag)
            m_callbacks.onWindowDrag(QSizeF(translation.x(), translation.y()), true);
        return;
    }
    m_dragPressGlobal.reset();
    if (closeControlRect().contains(position)) {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
        return;
    }
    if (previewRect().contains(position) && !m_singleClickTimer.isActive()) {
        m_clickedItem = m_store.selectedItem();
        if (m_clickedItem)
            m_singleClickTimer.start();
    }
}

void IslandOverlayRootView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !previewRect().contains(event->position()))
        return;
    m_singleClickTimer.stop();
    m_clickedItem.reset();
    m_releaseEndsDoubleClick = true;
    if (const auto item = m_store.selectedItem(); item && m_callbacks.onOpenEditor)
        m_callbacks.onOpenEditor(*item);
}
