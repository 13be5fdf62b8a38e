/*
 * Draws the island's preview card and turns pointer input into its actions. `setInputs` stores the
 * selection and theme, asks `PreviewImageSource` for a picture sized to the card in device pixels,
 * restarts the entrance animation when the selected id changes, and places the folder-access child
 * widget. Pointer events feed `MainPreviewGesture` and a single-click timer that holds back the
 * preview panel until a double click is ruled out. `paintEvent` scales about the card's centre by
 * the animated emphasis, then paints the card, the content and the hover wash. The shadow and card
 * images are cached under string keys and rebuilt only when the key changes.
 */
#include "UI/Island/Preview/MainPreview.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/CursorStack.h"
#include "UI/Common/DropShadow.h"
#include "UI/Common/MiterStroke.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Island/Preview/EmptyPreviewPlaceholder.h"
#include "UI/Island/Preview/FolderAccessRecoveryView.h"
#include "UI/Island/Preview/MainPreviewLook.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Only the opacity uses this duration; the offset runs on a spring, so the two can finish at
// different moments.
constexpr double revealFadeSeconds = 0.18;

// The system's regular material, which the card lays under its well.
QColor regularMaterial(double darkness)
{
    // Out-of-range darkness clamps to an end colour, and each channel blends linearly: at 0.5 red
    // is halfway between 250 and 58, so 154 on the 0–255 scale.
    const double t = std::clamp(darkness, 0.0, 1.0);
    const QColor light(250, 250, 252), dark(58, 58, 62);
    return QColor::fromRgbF(float(light.redF() + (dark.redF() - light.redF()) * t),
                            float(light.greenF() + (dark.greenF() - light.greenF()) * t),
                            float(light.blueF() + (dark.blueF() - light.blueF()) * t));
}

// The part of the picture that is not transparent: thumbnails are centred on a transparent canvas,
// and only the screenshot itself casts a shadow.
QRect opaqueBounds(const QImage& image)
{
    // Without an alpha channel every pixel is opaque, so the whole image counts and no scan is
    // needed.
    if (!image.hasAlphaChannel())
        return image.rect();
    // Converting gives a known 32-bit layout, so each scanline can be read as `QRgb` words.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The bounds start inverted, so the first non-transparent pixel sets all four. Rows are
    // scanned top-down, which lets `bottom` simply take the latest row.
    int top = argb.height(), bottom = -1, left = argb.width(), right = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // `bottom` still at -1 means no pixel had any alpha, and the empty rect makes `paintContent`
    // skip the shadow. Opaque pixels in rows 2–7 and columns 3–6 give a rect at (3,2) that is 4
    // wide and 6 high.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Blur radii change a little with every animation step; a half point apart looks the same.
qreal quantized(qreal radius) { return std::round(radius * 2) / 2; }

} // namespace

// Members are built in their order in the header. `m_folderAccessOpacity` comes after
// `m_folderAccessView`, so the effect's parent already exists. The drag lambda reports `nullopt`
// with no selection, and false when no drag callback is set.
MainPreview::MainPreview(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)),
      m_gesture({[] { CursorStack::push(Qt::ArrowCursor); }, [] { CursorStack::pop(); },
                 [this](bool holding) {
                     if (m_callbacks.onHoldStateChanged)
                         m_callbacks.onHoldStateChanged(holding);
                     updateEmphasis();
                 },
                 [this]() -> std::optional<bool> {
                     if (!m_inputs.selectedItem)
                         return std::nullopt;
                     return m_callbacks.onStartItemDrag ? m_callbacks.onStartItemDrag(*m_inputs.selectedItem) : false;
                 }}),
      m_folderAccessView(new FolderAccessRecoveryView(
          [this] {
              if (m_callbacks.onRequestFolderAccess)
                  m_callbacks.onRequestFolderAccess();
          },
          this)),
      m_folderAccessOpacity(new QGraphicsOpacityEffect(m_folderAccessView))
{
    // The translucent background lets whatever lies under the overhang show through. Mouse
    // tracking delivers moves without a button held, which hover needs.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The picture of the selected screenshot, named after its file; it follows the selection, which
    // the strip's item names as the keyboard moves.
    AccessibleControl::attach(this, QAccessible::Graphic)->setQuiet(true);
    // The view starts hidden; `updateFolderAccessView` shows it only for `Content::folderAccess`.
    m_folderAccessView->setGraphicsEffect(m_folderAccessOpacity);
    m_folderAccessView->hide();

    // `qOverload<>` picks the argument-free `update()`, so every animated value repaints as it
    // changes.
    for (AnimatedValue* value : {&m_emphasis, &m_revealOpacity, &m_revealOffsetY})
        connect(value, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    // The folder-access card fades with the reveal's opacity and follows its offset, so it enters
    // like a picture.
    connect(&m_revealOpacity, &AnimatedValue::valueChanged, this,
            [this](double opacity) { m_folderAccessOpacity->setOpacity(opacity); });
    connect(&m_revealOffsetY, &AnimatedValue::valueChanged, this, [this] { updateFolderAccessView(); });

    // Pictures for a file that is no longer selected are dropped. `wasPending` must be read before
    // `refreshPicture` replaces `m_picture`.
    connect(&m_imageSource, &PreviewImageSource::pictureReady, this, [this](const QString& fileURL) {
        if (!m_inputs.selectedItem || m_inputs.selectedItem->fileURL != fileURL)
            return;
        const bool wasPending = m_picture.status == PreviewImageSource::Status::pending;
        refreshPicture();
        // A picture that arrives after its selection makes its entrance now.
        if (wasPending)
            revealCurrentImage();
        update();
        emit pictureLoaded();
    });

    // The timer is started by a tap's release and stopped by a double click, a selection change or
    // hiding.
    m_singleClickTimer.setSingleShot(true);
    m_singleClickTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleClickTimer, &QTimer::timeout, this, [this] {
        // Moving out of an optional leaves it engaged with a moved-from value, so the explicit
        // reset is what clears it.
        const std::optional<ScreenshotItem> item = std::move(m_clickedItem);
        m_clickedItem.reset();
        if (item && m_callbacks.onOpenQuickLook)
            m_callbacks.onOpenQuickLook(*item);
    });
}

MainPreview::~MainPreview()
{
    // Leaves no cursor of its own behind.
    if (m_gesture.hasGrabCursor() || m_gesture.hasHoverCursor())
        m_gesture.disappeared();
}

// A 300×200 widget gives a card at (16,16) of 268×168.
QRectF MainPreview::cardRect() const { return QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang); }

// The emphasis value moves between the enum's integer levels, and `cardAt` maps the points in
// between.
double MainPreview::cardScale() const { return MainPreviewLook::cardAt(m_emphasis.value()).scale; }

// A decoded image wins even while a sharper one loads; pending comes next. A selection whose load
// is neither decoded nor pending falls through to folder access or the placeholder.
MainPreview::Content MainPreview::content() const
{
    if (m_inputs.selectedItem && !m_picture.image.isNull())
        return Content::picture;
    if (m_inputs.selectedItem && m_picture.status == PreviewImageSource::Status::pending)
        return Content::pending;
    return m_inputs.requiresFolderAccess ? Content::folderAccess : Content::placeholder;
}

void MainPreview::setInputs(const Inputs& inputs)
{
    // The previous id and drag state are captured before `m_inputs` is overwritten, so changes can
    // be detected.
    const std::optional<QUuid> previousID =
        m_inputs.selectedItem ? std::optional(m_inputs.selectedItem->id) : std::nullopt;
    const bool wasDraggingOut = m_inputs.isDraggingOut;
    m_inputs = inputs;
    const std::optional<QUuid> id = inputs.selectedItem ? std::optional(inputs.selectedItem->id) : std::nullopt;

    // This must come before `updateFolderAccessView`, since `content()` reads `m_picture`.
    refreshPicture();
    m_folderAccessView->setFolderPath(inputs.folderPath);
    m_folderAccessView->setTokens(inputs.tokens);
    // Only a different id replays the entrance; a new thumbnail for the same item just swaps the
    // picture.
    if (id != previousID) {
        // A click waiting to open the preview panel belongs to the screenshot that was shown.
        m_singleClickTimer.stop();
        m_clickedItem.reset();
        revealCurrentImage();
    }
    if (wasDraggingOut != inputs.isDraggingOut) {
        m_gesture.draggingOutChanged(inputs.isDraggingOut);
        // When a drag-out ends without a hold, the old press origin is dropped, so later moves are
        // not treated as a continuing drag.
        if (!inputs.isDraggingOut && !m_gesture.isHolding())
            m_pressOrigin.reset();
    }
    updateEmphasis();
    updateFolderAccessView();
    AccessibleControl::of(this)->setName(inputs.selectedItem ? FileNameDisplay::fileName(inputs.selectedItem->fileURL)
                                                             : QString());
    update();
}

void MainPreview::refreshPicture()
{
    if (!m_inputs.selectedItem) {
        m_picture = {};
        return;
    }
    // The request is in device pixels: a 268×168 bound at ratio 2 asks for 536×336.
    const QSizeF bound = MainPreviewLook::imageBound(cardRect(), m_inputs.metrics) * devicePixelRatioF();
    m_picture = m_imageSource.picture(*m_inputs.selectedItem, m_inputs.thumbnail, bound.toSize());
}

void MainPreview::revealCurrentImage()
{
    // Setting values first makes each run start transparent and low, even mid-animation.
    m_revealOpacity.setValue(0);
    m_revealOffsetY.setValue(MainPreviewLook::revealStartOffset);
    m_revealOpacity.animateTo(1, AnimationTiming::easeOut(revealFadeSeconds));
    m_revealOffsetY.animateTo(0, AnimationTiming::interpolatingSpring(1, 280, 30));
}

void MainPreview::updateEmphasis()
{
    const auto emphasis =
        MainPreviewLook::emphasis(m_gesture.isHolding(), m_inputs.isDraggingOut, m_gesture.isHovering());
    // The enum's integer value is the target the emphasis springs toward.
    m_emphasis.animateTo(double(int(emphasis)), AnimationTiming::spring(0.25, 0.82));
}

void MainPreview::updateFolderAccessView()
{
    // The geometry is computed only when shown; it is shifted by the reveal offset.
    const bool shows = content() == Content::folderAccess;
    if (shows) {
        const QRectF area = MainPreviewLook::folderAccessRect(cardRect()).translated(0, m_revealOffsetY.value());
        m_folderAccessView->setGeometry(area.toAlignedRect());
    }
    m_folderAccessView->setVisible(shows);
}

void MainPreview::resizeEvent(QResizeEvent* event)
{
    // A new card size changes both the wanted picture size and the folder-access rect.
    refreshPicture();
    updateFolderAccessView();
    QWidget::resizeEvent(event);
}

void MainPreview::showEvent(QShowEvent* event)
{
    refreshPicture();
    // The entrance replays each time the widget is shown.
    revealCurrentImage();
    QWidget::showEvent(event);
}

void MainPreview::hideEvent(QHideEvent* event)
{
    // Hiding drops any pending click, press and gesture state. It snaps emphasis to rest without
    // animating, so the next show starts flat.
    m_singleClickTimer.stop();
    m_clickedItem.reset();
    m_pressOrigin.reset();
    m_gesture.disappeared();
    m_emphasis.setValue(0);
    QWidget::hideEvent(event);
}

void MainPreview::setHovering(bool hovering)
{
    // Returning early avoids re-notifying the gesture and restarting the emphasis spring on every
    // move.
    if (hovering == m_gesture.isHovering())
        return;
    m_gesture.hoverChanged(hovering);
    updateEmphasis();
    update();
}

void MainPreview::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void MainPreview::beginPress(const QPointF& position)
{
    m_pressOrigin = position;
    m_pressMoved = false;
    m_gesture.dragChanged(QPointF());
}

void MainPreview::mousePressEvent(QMouseEvent* event)
{
    // Presses in the overhang are ignored so they reach the parent.
    if (event->button() != Qt::LeftButton || !cardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    m_pressIsDoubleClick = false;
    beginPress(event->position());
}

void MainPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !cardRect().contains(event->position())) {
        event->ignore();
        return;
    }
    // This cancels the first click's pending preview panel. The flag keeps this press's release
    // from counting as a tap.
    m_singleClickTimer.stop();
    m_clickedItem.reset();
    m_pressIsDoubleClick = true;
    beginPress(event->position());
    // The editor opens on the second press, not on its release.
    if (m_inputs.selectedItem && m_callbacks.onOpenEditor)
        m_callbacks.onOpenEditor(*m_inputs.selectedItem);
}

void MainPreview::mouseMoveEvent(QMouseEvent* event)
{
    setHovering(cardRect().contains(event->position()));
    // Hover follows the pointer always; drag translation is reported only for a left-button press
    // that began on the card.
    if (!m_pressOrigin || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->position() - *m_pressOrigin;
    // Once past the threshold, the press stays "moved" even if the pointer returns, so its release
    // is no tap.
    if (std::hypot(translation.x(), translation.y()) > MainPreviewLook::dragThreshold)
        m_pressMoved = true;
    m_gesture.dragChanged(translation);
}

void MainPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressOrigin) {
        event->ignore();
        return;
    }
    // A tap needs no movement past the threshold, a single click, and a release inside the card.
    const bool tap = !m_pressMoved && !m_pressIsDoubleClick && cardRect().contains(event->position());
    m_pressOrigin.reset();
    m_gesture.dragEnded();
    updateEmphasis();
    if (tap && m_inputs.selectedItem) {
        m_clickedItem = m_inputs.selectedItem;
        m_singleClickTimer.start();
    }
}

const QImage& MainPreview::shadowImage(const QRectF& shape, qreal cornerRadius, qreal blurRadius, QImage& cache,
                                       QString& cacheKey)
{
    const qreal scale = devicePixelRatioF();
    // The margin holds the blur's spread: blur 10 gives margin 21, so a 268×168 shape needs a
    // 310×210 image. Callers offset by the same margin.
    const qreal margin = std::ceil(blurRadius * 2) + 1;
    // Keyed by whole device pixels: the thumbnail and the sharper picture read later differ by a
    // fraction of a pixel in shape, which does not show in a blur but would cost a new one.
    const QString key = QString::asprintf("%dx%d r%.2f b%.1f s%.2f", qRound(shape.width() * scale),
                                          qRound(shape.height() * scale), cornerRadius, blurRadius, scale);
    // The key leaves out position, so a shape that only moves reuses the cached image.
    if (key != cacheKey) {
        cacheKey = key;
        const QSizeF size = shape.size() + QSizeF(2 * margin, 2 * margin);
        cache = QImage((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        cache.setDevicePixelRatio(scale);
        cache.fill(Qt::transparent);
        QPainter painter(&cache);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inside(QPointF(margin, margin), shape.size());
        // Radius 0 is used for the picture's opaque bounds, which are a plain rectangle.
        const QPainterPath path = cornerRadius > 0 ? ContinuousRoundedRect::path(inside, cornerRadius) : [&] {
            QPainterPath rectangle;
            rectangle.addRect(inside);
            return rectangle;
        }();
        // The shadow is drawn black at full strength and without offset; callers apply opacity and
        // vertical shift when drawing it.
        DropShadow::paint(painter, path, Qt::black, blurRadius, QPointF());
    }
    return cache;
}

void MainPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = cardRect();
    const qreal scale = cardScale();
    // Scaling about the card's centre grows it evenly into the overhang.
    painter.translate(card.center());
    painter.scale(scale, scale);
    painter.translate(-card.center());
    paintCard(painter, card);
    paintContent(painter, card);
    paintHoverWash(painter, card);
}

void MainPreview::paintCard(QPainter& painter, const QRectF& card)
{
    // While the look changes with every frame a kept copy would be drawn once and thrown away.
    if (m_emphasis.isAnimating()) {
        drawCard(painter, card);
        return;
    }
    const IslandThemeTokens& tokens = m_inputs.tokens;
    const qreal scale = devicePixelRatioF();
    const QString key =
        QString::asprintf("%.2f,%.2f %.2fx%.2f s%.2f e%.4f d%.4f m%.4f ", card.x(), card.y(), card.width(),
                          card.height(), scale, m_emphasis.value(), m_inputs.darkness, tokens.previewMaterialOpacity)
        + tokens.previewWellFill.name(QColor::HexArgb) + tokens.previewReadabilityWash.name(QColor::HexArgb)
        + tokens.previewWellStroke.name(QColor::HexArgb) + tokens.previewWellHighlightStroke.name(QColor::HexArgb)
        + QString::number(m_inputs.metrics.previewCornerRadius);
    if (key != m_cardLayerKey) {
        m_cardLayerKey = key;
        const MainPreviewLook::Card look = MainPreviewLook::cardAt(m_emphasis.value());
        // The padding covers the blur and its vertical shift: blur 12 and shadowY 6 give 24+2+6 =
        // 32, beyond the shadow's 25-point margin plus 6.
        const qreal pad = std::ceil(std::ceil(quantized(look.shadowRadius) * 2) + 2 + std::abs(look.shadowY));
        // On a whole device pixel, so the copy lands pixel for pixel.
        const QPointF corner = (card.topLeft() - QPointF(pad, pad)) * scale;
        // With card x 16.3, pad 32 and ratio 1.5, −23.55 device pixels floors to −24, so the
        // origin is −16 points.
        m_cardLayerOrigin = QPointF(std::floor(corner.x()), std::floor(corner.y())) / scale;
        const QPointF extent = card.bottomRight() + QPointF(pad, pad) - m_cardLayerOrigin;
        const QSizeF size(extent.x(), extent.y());
        m_cardLayer = QImage(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                             QImage::Format_ARGB32_Premultiplied);
        m_cardLayer.setDevicePixelRatio(scale);
        m_cardLayer.fill(Qt::transparent);
        QPainter layer(&m_cardLayer);
        // Matching render hints keeps the cached drawing identical to the live one.
        layer.setRenderHints(painter.renderHints());
        // Shifting by the origin lets `drawCard` work in widget coordinates unchanged.
        layer.translate(-m_cardLayerOrigin);
        drawCard(layer, card);
    }
    painter.drawImage(m_cardLayerOrigin, m_cardLayer);
}

void MainPreview::drawCard(QPainter& painter, const QRectF& card)
{
    const IslandThemeTokens& tokens = m_inputs.tokens;
    const qreal radius = m_inputs.metrics.previewCornerRadius;
    const MainPreviewLook::Card look = MainPreviewLook::cardAt(m_emphasis.value());
    const qreal blur = quantized(look.shadowRadius);
    const QImage& shadow = shadowImage(card, radius, blur, m_cardShadow, m_cardShadowKey);
    const qreal margin = std::ceil(blur * 2) + 1;
    painter.save();
    painter.setOpacity(look.shadowOpacity);
    // The margin lines the shape inside the shadow image up with the card before `shadowY` shifts
    // it.
    painter.drawImage(card.topLeft() - QPointF(margin, margin) + QPointF(0, look.shadowY), shadow);
    painter.restore();

    const QPainterPath shape = ContinuousRoundedRect::path(card, radius);
    // Layers go bottom to top: tinted material, well fill, a wash fading downward, then two
    // outlines.
    painter.fillPath(shape, withOpacity(regularMaterial(m_inputs.darkness), tokens.previewMaterialOpacity));
    painter.fillPath(shape, tokens.previewWellFill);
    QLinearGradient wash(card.topLeft(), card.bottomLeft());
    wash.setColorAt(0, tokens.previewReadabilityWash);
    wash.setColorAt(1, Qt::transparent);
    painter.fillPath(shape, wash);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(miterStroke(tokens.previewWellStroke, 1));
    painter.drawPath(shape);
    painter.setPen(miterStroke(tokens.previewWellHighlightStroke, 0.7));
    painter.drawPath(shape);
}

void MainPreview::paintContent(QPainter& painter, const QRectF& card)
{
    const Content shown = content();
    // Folder access is drawn by its child widget, and pending shows the bare card.
    if (shown == Content::pending || shown == Content::folderAccess)
        return;
    painter.save();
    painter.setClipPath(ContinuousRoundedRect::path(card, m_inputs.metrics.previewCornerRadius), Qt::IntersectClip);
    // Reveal opacity and offset apply to the placeholder and the picture alike.
    painter.setOpacity(m_revealOpacity.value());
    painter.translate(0, m_revealOffsetY.value());
    if (shown == Content::placeholder) {
        EmptyPreviewPlaceholder{m_inputs.tokens}.paint(painter, card.center());
        painter.restore();
        return;
    }
    const QImage& image = m_picture.image;
    const QRectF target = MainPreviewLook::imageRect(card, QSizeF(image.size()), m_inputs.metrics);
    const MainPreviewLook::Card look = MainPreviewLook::cardAt(m_emphasis.value());
    const qreal blur = quantized(look.imageShadowRadius);
    // The per-pixel scan reruns only when the shown image changes.
    if (image.cacheKey() != m_opaqueBoundsImageKey) {
        m_opaqueBoundsImageKey = image.cacheKey();
        m_opaqueBounds = opaqueBounds(image);
    }
    // A 536-pixel image in a 268-point target gives 0.5, so opaque bounds at x 40 start 20 points
    // in.
    const qreal toTarget = image.width() > 0 ? target.width() / image.width() : 1;
    const QRectF opaque(target.topLeft() + QPointF(m_opaqueBounds.topLeft()) * toTarget,
                        QSizeF(m_opaqueBounds.size()) * toTarget);
    if (!opaque.isEmpty()) {
        const QImage& shadow = shadowImage(opaque, 0, blur, m_imageShadow, m_imageShadowKey);
        const qreal margin = std::ceil(blur * 2) + 1;
        painter.save();
        // Multiplying keeps the shadow fading with the reveal.
        painter.setOpacity(painter.opacity() * look.imageShadowOpacity);
        painter.drawImage(opaque.topLeft() - QPointF(margin, margin) + QPointF(0, look.imageShadowY), shadow);
        painter.restore();
    }
    // A picture read at the card's size goes on whole device pixels, unscaled, so it stays sharp.
    const qreal scale = devicePixelRatioF() * painter.transform().m11();
    if (std::abs(target.width() * scale - image.width()) < 2
        && std::abs(target.height() * scale - image.height()) < 2) {
        const QPointF origin = target.center() - QPointF(image.width(), image.height()) / (2 * scale);
        const QTransform toDevice = painter.transform();
        // The centred origin is mapped to device pixels, rounded, then mapped back, so the image
        // lands on whole pixels.
        const QPointF device = toDevice.map(origin) * devicePixelRatioF();
        const QPointF snapped =
            toDevice.inverted().map(QPointF(std::round(device.x()), std::round(device.y())) / devicePixelRatioF());
        painter.drawImage(QRectF(snapped, QSizeF(image.size()) / scale), image);
    } else {
        // A size off by 2 or more pixels is scaled into the target instead.
        painter.drawImage(target, image);
    }
    painter.restore();
}

void MainPreview::paintHoverWash(QPainter& painter, const QRectF& card)
{
    // The wash needs a selection: darkest at the top, fading out by the bottom.
    if (!m_gesture.isHovering() || !m_inputs.selectedItem)
        return;
    QLinearGradient wash(card.topLeft(), card.bottomLeft());
    wash.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.09f));
    wash.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0.03f));
    wash.setColorAt(1, Qt::transparent);
    painter.fillPath(ContinuousRoundedRect::path(card, m_inputs.metrics.previewCornerRadius), wash);
}
