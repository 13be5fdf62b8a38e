#include "UI/Common/BrandCaptureIconFactory.h"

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

void drawMenuBarMark(QPainter& painter, const QRectF& rect, const QColor& foregroundColor, qreal lineWidth)
{
    const qreal s = std::min(rect.width(), rect.height());
    const qreal inset = 0.03 * s;
    const qreal arm = 0.2 * s;
    const QPointF centre = rect.center();
    const qreal left = centre.x() - s / 2 + inset;
    const qreal right = centre.x() + s / 2 - inset;
    const qreal top = centre.y() - s / 2 + inset;
    const qreal bottom = centre.y() + s / 2 - inset;

    QPainterPath corners;
    corners.moveTo(left + arm, top);
    corners.lineTo(left, top);
    corners.lineTo(left, top + arm);
    corners.moveTo(right - arm, top);
    corners.lineTo(right, top);
    corners.lineTo(right, top + arm);
    corners.moveTo(left + arm, bottom);
    corners.lineTo(left, bottom);
    corners.lineTo(left, bottom - arm);
    corners.moveTo(right - arm, bottom);
    corners.lineTo(right, bottom);
    corners.lineTo(right, bottom - arm);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(foregroundColor, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(corners);

    QFont font = painter.font();
    font.setPixelSize(std::max(1, qRound(0.62 * s)));
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(commandGlyph());
    const qreal height = metrics.height();
    // Centred, nudged 0.35 points right and 0.4 % of the side up.
    const QRectF glyphRect(centre.x() - width / 2 + 0.35, centre.y() - height / 2 - 0.004 * s, width, height);
    painter.setFont(font);
    painter.setPen(foregroundColor);
    painter.drawText(glyphRect, Qt::AlignLeft | Qt::AlignTop, commandGlyph());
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
