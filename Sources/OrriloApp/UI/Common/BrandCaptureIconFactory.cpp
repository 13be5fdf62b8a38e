#include "UI/Common/BrandCaptureIconFactory.h"

#include "UI/Common/BrandCaptureCornersShape.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace BrandCaptureIconFactory {

QSizeF imageSize(qreal pointSize, bool showsLocalBadge)
{
    const qreal width = showsLocalBadge ? pointSize + std::max(0.2 * pointSize, 3.0) : pointSize;
    return {width, pointSize};
}

QRectF markRect(qreal pointSize)
{
    const qreal inset = 0.06 * pointSize;
    return QRectF(0, 0, pointSize, pointSize).adjusted(inset, inset, -inset, -inset);
}

qreal markLineWidth(qreal pointSize) { return std::max(0.095 * pointSize, 1.4); }

QRectF badgeRect(const QRectF& imageRect, qreal pointSize)
{
    const qreal diameter = std::max(0.52 * pointSize, 8.0);
    return QRectF(imageRect.right() - diameter, imageRect.top(), diameter, diameter);
}

namespace {

// The Command-key sign on its centre line: a square whose sides run on into a three-quarter loop at
// each corner. `extent` is the centre line's full width and height.
QPainterPath commandSymbolPath(const QPointF& centre, qreal extent)
{
    // Loops slightly larger than half the square, as in the usual typefaces.
    const qreal half = extent / 2 / 3.12;
    const qreal loop = 1.06 * half;
    const qreal reach = half + loop;
    QPainterPath path;
    path.moveTo(-reach, -half);
    path.lineTo(reach, -half);
    path.moveTo(-reach, half);
    path.lineTo(reach, half);
    path.moveTo(-half, -reach);
    path.lineTo(-half, reach);
    path.moveTo(half, -reach);
    path.lineTo(half, reach);
    // Each loop leaves one side where it meets the loop's circle and comes back into the other side.
    struct Corner
    {
        qreal x, y, startAngle, sweep;
    };
    for (const Corner& corner :
         {Corner{-1, -1, 270, -270}, Corner{1, -1, 270, 270}, Corner{-1, 1, 90, 270}, Corner{1, 1, 90, -270}}) {
        const QPointF loopCentre(corner.x * reach, corner.y * reach);
        const QRectF circle(loopCentre.x() - loop, loopCentre.y() - loop, 2 * loop, 2 * loop);
        path.arcMoveTo(circle, corner.startAngle);
        path.arcTo(circle, corner.startAngle, corner.sweep);
    }
    return path.translated(centre);
}

} // namespace

void drawMenuBarMark(QPainter& painter, const QRectF& rect, const QColor& foregroundColor, qreal lineWidth)
{
    const qreal s = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const QPainterPath corners = BrandCaptureCornersShape::path(rect, 0.03, 0.2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(foregroundColor, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(corners);

    // The glyph is drawn as a path rather than as text: the status item is all Orrilo shows at rest,
    // and text would load the font engine (some 2 MB) only for it. Proportions are those of the
    // medium-weight glyph at 0.62 of the side, centred, nudged 0.35 points right and 0.4 % up.
    const qreal extent = 0.47 * s;
    const qreal stroke = 0.05 * s;
    painter.setPen(QPen(foregroundColor, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(commandSymbolPath(QPointF(centre.x() + 0.35, centre.y() - 0.004 * s), extent - stroke));
    painter.restore();
}

void drawMenuBarLocalBadge(QPainter& painter, const QRectF& rect, qreal pointSize)
{
    const QRectF disc = badgeRect(rect, pointSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.22), 0.9));
    painter.setBrush(QColor::fromRgbF(0.94f, 0.32f, 0.2f, 1.0f));
    painter.drawEllipse(disc);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, qRound(0.34 * disc.width())));
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const QString letter = QStringLiteral("L");
    const qreal width = metrics.horizontalAdvance(letter);
    const qreal height = metrics.height();
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(disc.center().x() - width / 2, disc.center().y() - height / 2 - 0.4, width, height),
                     Qt::AlignLeft | Qt::AlignTop, letter);
    painter.restore();
}

StatusImage menuBarStatusImage(qreal pointSize, bool showsLocalBadge, qreal scale)
{
    const QSizeF size = imageSize(pointSize, showsLocalBadge);
    QImage image(QSize(qCeil(size.width() * scale), qCeil(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawMenuBarMark(painter, markRect(pointSize), Qt::black, markLineWidth(pointSize));
        if (showsLocalBadge)
            drawMenuBarLocalBadge(painter, QRectF(QPointF(0, 0), size), pointSize);
    }
    return StatusImage{image, !showsLocalBadge};
}

} // namespace BrandCaptureIconFactory
