/*
 * A cell derives a target Look from its selection, hover and theme tokens with lookFor, and hands
 * it to a LookTransition that moves there over animationMilliseconds; paint reads the transition's
 * current Look. The picture is rasterised once per setImage into a well-sized pixmap with rounded
 * corners, so painting only draws it. Plates at rest come from ThumbnailPlateCache. While the look
 * moves they are painted directly, which keeps passing colours out of the cache. interpolate
 * blends two Looks field by field with mix at one progress.
 */
#include "UI/Island/Strip/ThumbnailCell.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AnimationCurve.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/Mix.h"
#include "UI/Island/Strip/ThumbnailPlateCache.h"

#include <QPainter>

#include <algorithm>

ThumbnailCell::Look interpolate(const ThumbnailCell::Look& from, const ThumbnailCell::Look& to, double progress)
{
    // Braced initialisation, so arguments must follow Look's field order.
    return {mix(from.plateFill, to.plateFill, progress),
            mix(from.border, to.border, progress),
            mix(from.borderWidth, to.borderWidth, progress),
            mix(from.shadowOpacity, to.shadowOpacity, progress),
            mix(from.wash, to.wash, progress),
            mix(from.scale, to.scale, progress),
            mix(from.opacity, to.opacity, progress)};
}

ThumbnailCell::Geometry ThumbnailCell::Geometry::forMetrics(const IslandLayoutMetrics& metrics)
{
    Geometry geometry;
    // thumbSize 30 gives width 48, and thumbSize 20 hits the floor of 44. trayHeight 40 gives
    // height 38, plate corner 9.12 clamped to 9, a 38×30 well and well corner 5.32.
    geometry.cellWidth = std::max(metrics.thumbSize + 18, 44.0);
    geometry.cellHeight = std::max(metrics.trayHeight - 2, 24.0);
    geometry.plateCornerRadius = std::clamp(geometry.cellHeight * 0.24, 6.0, 9.0);
    geometry.imageWidth = geometry.cellWidth - 10;
    geometry.imageHeight = geometry.cellHeight - 8;
    geometry.imageCornerRadius = std::clamp(geometry.cellHeight * 0.14, 3.0, 6.0);
    return geometry;
}

ThumbnailCell::Look ThumbnailCell::lookFor(bool isSelected, bool isPrimarySelected, bool isHovering,
                                           const IslandThemeTokens& tokens)
{
    Look look;
    // Unselected fill and stroke use opacity 0.95 when hovered and 0.72 or 0.78 otherwise.
    look.plateFill = isSelected ? tokens.thumbnailPlateSelectedFill
                                : withOpacity(tokens.thumbnailPlateFill, isHovering ? 0.95 : 0.72);
    look.border = isSelected ? tokens.thumbnailSelectedStroke
                             : withOpacity(tokens.thumbnailDefaultStroke, isHovering ? 0.95 : 0.78);
    // A ring wide enough to read at 100 %.
    look.borderWidth = isSelected ? selectedBorderWidth : 1;
    look.shadowOpacity = isSelected ? tokens.thumbnailSelectedShadowOpacity : 0;
    // Only a hovered, unselected cell gets a visible wash; paint skips the transparent one.
    look.wash = withOpacity(tokens.iconPrimary, isHovering && !isSelected ? 0.06 : 0);
    // A selected but not primary cell stays at scale 1 even when hovered.
    if (isPrimarySelected)
        look.scale = 1.01;
    else if (!isSelected && isHovering)
        look.scale = 1.005;
    // Every cell but the primary selection, secondary selections included, uses the unselected
    // opacity.
    look.opacity = isPrimarySelected ? 1.0 : tokens.unselectedThumbnailOpacity;
    return look;
}

ThumbnailCell::ThumbnailCell(QWidget* owner, const ScreenshotItem& item, const std::optional<QImage>& image,
                             const Geometry& geometry, qreal devicePixelRatio, bool isSelected, bool isPrimarySelected,
                             bool isHovering, const IslandThemeTokens& tokens)
    : m_item(item), m_isSelected(isSelected), m_isPrimarySelected(isPrimarySelected), m_isHovering(isHovering),
      m_tokens(tokens), m_look(owner, lookFor(isSelected, isPrimarySelected, isHovering, tokens), animationMilliseconds,
                               AnimationCurve::easeOut())
{
    setImage(image, geometry, devicePixelRatio);
}

void ThumbnailCell::setImage(const std::optional<QImage>& image, const Geometry& geometry, qreal devicePixelRatio)
{
    // An empty optional or a null image leaves a null pixmap, and paint then fills the well with a
    // faint white.
    m_wellPixmap = image && !image->isNull() ? makeWellPixmap(*image, geometry, devicePixelRatio) : QPixmap();
}

QPixmap ThumbnailCell::makeWellPixmap(const QImage& image, const Geometry& geometry, qreal devicePixelRatio)
{
    const QSizeF well(geometry.imageWidth, geometry.imageHeight);
    // A 38×30 well at ratio 2 is 76×60 device pixels; an empty result returns a null pixmap.
    const QSize pixels = (well * devicePixelRatio).toSize();
    if (pixels.isEmpty() || image.isNull())
        return QPixmap();
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 1600×1000 image fits to 76×47.5 and is drawn 6.25 pixels down, leaving transparent
        // bands above and below.
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target(QPointF((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2),
                            fitted);
        // Scaled down in one smooth step first, so the picture stays crisp at a few dozen pixels.
        const QImage scaled =
            image.scaled(fitted.toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(target, scaled);
        // DestinationIn keeps canvas pixels only under the rounded path, cutting the corners;
        // black serves as an opaque mask.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillPath(ContinuousRoundedRect::path(QRectF(QPointF(0, 0), QSizeF(pixels)),
                                                     geometry.imageCornerRadius * devicePixelRatio),
                         Qt::black);
    }
    QPixmap pixmap = QPixmap::fromImage(canvas);
    // With the ratio set, the pixmap draws at the well's size in points.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void ThumbnailCell::setSelection(bool isSelected, bool isPrimarySelected)
{
    // An unchanged selection does not restart the transition.
    if (isSelected == m_isSelected && isPrimarySelected == m_isPrimarySelected)
        return;
    m_isSelected = isSelected;
    m_isPrimarySelected = isPrimarySelected;
    refreshLook();
}

void ThumbnailCell::setHovering(bool isHovering)
{
    if (isHovering == m_isHovering)
        return;
    m_isHovering = isHovering;
    refreshLook();
}

void ThumbnailCell::setTokens(const IslandThemeTokens& tokens)
{
    m_tokens = tokens;
    // A theme change jumps to the new look without animating.
    refreshLook(false);
}

void ThumbnailCell::refreshLook(bool animated)
{
    m_look.moveTo(lookFor(m_isSelected, m_isPrimarySelected, m_isHovering, m_tokens), animated);
}

void ThumbnailCell::paint(QPainter& painter, const QRectF& cellRect, const Geometry& geometry, const QImage& shadow,
                          double shadowMargin, ThumbnailPlateCache& plates) const
{
    const Look look = m_look.current();
    painter.save();
    // Multiplying keeps any opacity the caller already set.
    painter.setOpacity(painter.opacity() * look.opacity);
    const QPointF centre = cellRect.center();
    // Scaling about the cell's centre keeps an enlarged cell centred in its slot.
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);

    if (look.shadowOpacity > 0.001 && !shadow.isNull()) {
        const double opacity = painter.opacity();
        painter.setOpacity(opacity * look.shadowOpacity);
        // The shared shadow is drawn shadowMargin up and left, so its blur surrounds the plate,
        // and 5 points lower, so it falls below.
        painter.drawImage(cellRect.topLeft() + QPointF(-shadowMargin, -shadowMargin + 5), shadow);
        painter.setOpacity(opacity);
    }

    // Painting directly during motion keeps the cache to looks at rest.
    if (m_look.isRunning()) {
        ThumbnailPlateCache::paintPlate(painter, cellRect, look.plateFill, look.border, look.borderWidth, geometry);
    } else {
        // The device's pixel ratio makes the cached plate match the target's resolution; without a
        // device it uses 1.
        const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawImage(cellRect.topLeft(),
                          plates.plate(look.plateFill, look.border, look.borderWidth, geometry, scale));
    }

    // The well is centred in the cell and shares the scale transform above.
    const QRectF well(centre.x() - geometry.imageWidth / 2, centre.y() - geometry.imageHeight / 2, geometry.imageWidth,
                      geometry.imageHeight);
    const QPainterPath wellShape = ContinuousRoundedRect::path(well, geometry.imageCornerRadius);
    if (m_wellPixmap.isNull())
        painter.fillPath(wellShape, QColor::fromRgbF(1, 1, 1, 0.08f));
    else
        painter.drawPixmap(well.topLeft(), m_wellPixmap);
    if (look.wash.alphaF() > 0.001)
        painter.fillPath(wellShape, look.wash);
    painter.restore();
}
