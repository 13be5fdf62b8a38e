#include "UI/Common/SymbolImage.h"

#include "UI/Common/SymbolDrawing.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <functional>

namespace {

// Every symbol is designed in a 24 by 24 box; `stroke` is the line width in that box.
using Drawing = SymbolDrawing;

QPen linePen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawGearshape(QPainter& painter, qreal stroke)
{
    const QPointF centre(12, 12);
    constexpr int teeth = 8;
    const qreal outer = 10.2, root = 7.9;
    const qreal toothHalfAngle = 360.0 / teeth * 0.2;
    QPainterPath gear;
    for (int i = 0; i < teeth; ++i) {
        const qreal angle = 360.0 / teeth * i;
        auto at = [&](qreal radius, qreal degrees) {
            return QPointF(centre.x() + radius * qCos(qDegreesToRadians(degrees)),
                           centre.y() + radius * qSin(qDegreesToRadians(degrees)));
        };
        const QPointF rootStart = at(root, angle - toothHalfAngle * 1.7);
        if (i == 0)
            gear.moveTo(rootStart);
        else
            gear.lineTo(rootStart);
        gear.lineTo(at(outer, angle - toothHalfAngle));
        gear.lineTo(at(outer, angle + toothHalfAngle));
        gear.lineTo(at(root, angle + toothHalfAngle * 1.7));
        const qreal nextStart = 360.0 / teeth * (i + 1) - toothHalfAngle * 1.7;
        gear.arcTo(QRectF(centre.x() - root, centre.y() - root, 2 * root, 2 * root), -(angle + toothHalfAngle * 1.7),
                   -(nextStart - angle - toothHalfAngle * 1.7));
    }
    gear.closeSubpath();
    painter.drawPath(gear);
    painter.drawEllipse(centre, 3.3, 3.3);
    Q_UNUSED(stroke);
}

void drawSquareAndPencil(QPainter& painter, qreal stroke)
{
    // The square, open at its top-right corner where the pencil enters.
    QPainterPath square;
    square.moveTo(12.5, 4.5);
    square.lineTo(7, 4.5);
    square.quadTo(3.5, 4.5, 3.5, 8);
    square.lineTo(3.5, 17);
    square.quadTo(3.5, 20.5, 7, 20.5);
    square.lineTo(16, 20.5);
    square.quadTo(19.5, 20.5, 19.5, 17);
    square.lineTo(19.5, 11.5);
    painter.drawPath(square);

    // The pencil, along the diagonal, with its tip towards the square's centre.
    painter.save();
    painter.translate(14.6, 9.4);
    painter.rotate(-45);
    QPainterPath pencil;
    const qreal half = 1.9;
    pencil.moveTo(-4.6, -half);
    pencil.lineTo(6.4, -half);
    pencil.quadTo(8.3, -half, 8.3, 0);
    pencil.quadTo(8.3, half, 6.4, half);
    pencil.lineTo(-4.6, half);
    pencil.lineTo(-7.6, 0);
    pencil.closeSubpath();
    painter.drawPath(pencil);
    painter.restore();
    Q_UNUSED(stroke);
}

void drawCameraViewfinder(QPainter& painter, qreal stroke)
{
    QPainterPath corners;
    const qreal arm = 4.2, lo = 2.5, hi = 21.5, r = 2.2;
    auto bracket = [&](QPointF start, QPointF corner, QPointF end) {
        corners.moveTo(start);
        corners.lineTo(corner);
        corners.lineTo(end);
    };
    Q_UNUSED(r);
    bracket({lo, lo + arm}, {lo, lo}, {lo + arm, lo});
    bracket({hi - arm, lo}, {hi, lo}, {hi, lo + arm});
    bracket({lo, hi - arm}, {lo, hi}, {lo + arm, hi});
    bracket({hi - arm, hi}, {hi, hi}, {hi, hi - arm});
    painter.drawPath(corners);

    QPainterPath body;
    body.addRoundedRect(QRectF(6.5, 8.6, 11, 8), 1.8, 1.8);
    QPainterPath bump;
    bump.addRoundedRect(QRectF(9.6, 7.0, 4.8, 2.6), 1.0, 1.0);
    painter.drawPath(body.united(bump));
    painter.drawEllipse(QPointF(12, 12.7), 2.2, 2.2);
    Q_UNUSED(stroke);
}

QHash<QString, Drawing> shellSymbols()
{
    return {
        {QStringLiteral("gearshape"), drawGearshape},
        {QStringLiteral("square.and.pencil"), drawSquareAndPencil},
        {QStringLiteral("camera.viewfinder"), drawCameraViewfinder},
    };
}

const QHash<QString, Drawing>& catalogue()
{
    static const QHash<QString, Drawing> symbols = [] {
        QHash<QString, Drawing> all = shellSymbols();
        all.insert(EditorSymbolDrawings::all());
        return all;
    }();
    return symbols;
}

qreal strokeWidth(SymbolImage::Weight weight)
{
    switch (weight) {
    case SymbolImage::Weight::regular:
        return 1.6;
    case SymbolImage::Weight::medium:
        return 1.85;
    case SymbolImage::Weight::semibold:
        return 2.1;
    case SymbolImage::Weight::bold:
        return 2.4;
    }
    return 1.6;
}

} // namespace

namespace SymbolImage {

bool has(const QString& name) { return catalogue().contains(name); }

QStringList names()
{
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color, Weight weight)
{
    const auto symbol = catalogue().constFind(name);
    if (symbol == catalogue().cend())
        return;
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const qreal stroke = strokeWidth(weight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    painter.setPen(linePen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    (*symbol)(painter, stroke);
    painter.restore();
}

QPixmap pixmap(const QString& name, qreal pointSize, const QColor& color, Weight weight, qreal scale)
{
    const int pixels = qCeil(pointSize * scale);
    QPixmap image(pixels, pixels);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, name, QRectF(0, 0, pointSize, pointSize), color, weight);
    return image;
}

} // namespace SymbolImage
