// Every annotation kind drawn through the canvas's route (copies from the annotation cache) and
// through the rendered image's route, compared pixel by pixel after mapping one onto the other. The
// two may differ only where the painting target says so: rectangle corners, stroke widths in canvas
// or image points, a pen without points and a crop frame shown on the canvas only, and text
// following the display scale.
#include "Editor/Rendering/EditorRenderer.h"
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Canvas/AnnotationSpriteCache.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QColor ink(200, 30, 60);
const QSize imageSize(400, 250);
// A little for the copies' second blend of antialiased edges.
constexpr int blendTolerance = 2;
// Round caps and joins are flattened into segments in the painter's own units, which differ here.
constexpr int mappedTolerance = 16;

struct Kind
{
    const char* name;
    EditorAnnotation annotation;
};

QList<Kind> everyKind()
{
    QList<Kind> kinds;
    kinds.append({"rectangle", makeAnnotation(EditorTool::rectangle, {0.06, 0.08}, {0.3, 0.34}, ink, 5)});
    EditorAnnotation filled = makeAnnotation(EditorTool::rectangle, {0.5, 0.5}, {0.3, 0.2}, ink, 3);
    filled.fillEnabled = true;
    filled.fillOpacity = 0.22;
    kinds.append({"filled rectangle", filled});
    EditorAnnotation ellipse = makeAnnotation(EditorTool::ellipse, {0.54, 0.36}, {0.36, 0.08}, ink, 4);
    ellipse.fillEnabled = true;
    ellipse.fillOpacity = 1;
    kinds.append({"ellipse", ellipse});
    kinds.append({"line", makeAnnotation(EditorTool::line, {0.92, 0.3}, {0.62, 0.1}, ink, 4)});
    // Wide enough that its head is longer than the shortest head in either unit.
    kinds.append({"arrow", makeAnnotation(EditorTool::arrow, {0.08, 0.9}, {0.28, 0.56}, ink, 8)});
    EditorAnnotation pen = makeAnnotation(EditorTool::pen, {0.36, 0.45}, {0.58, 0.45}, ink, 5);
    pen.points = QList<QPointF>{{0.36, 0.45}, {0.46, 0.61}, {0.36, 0.45}, {0.58, 0.45}, {0.5, 0.3}};
    kinds.append({"pen", pen});
    EditorAnnotation dot = makeAnnotation(EditorTool::pen, {0.7, 0.7}, {0.7, 0.7}, ink, 4);
    dot.points = QList<QPointF>{{0.72, 0.72}};
    kinds.append({"pen with one point", dot});
    EditorAnnotation text = makeAnnotation(EditorTool::text, {0.44, 0.42}, {0.94, 0.42}, ink, 30);
    text.text = QStringLiteral("Ship it by Friday then celebrate");
    EditorTextStyle style;
    style.fontSize = 30;
    style.isBold = true;
    style.isStrikethrough = true;
    text.textStyle = style;
    kinds.append({"text", text});
    kinds.append({"text without text or style", makeAnnotation(EditorTool::text, {0.1, 0.6}, {0.3, 0.6}, ink, 3)});
    return kinds;
}

EditorTextStyle draftStyle()
{
    EditorTextStyle style;
    style.fontSize = 22;
    style.isItalic = true;
    return style;
}

QImage white(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The annotation as the canvas draws it: copied from the annotation cache onto a canvas where the
// image lies at `imageRect`, `scale` device pixels per canvas point.
QImage onCanvas(const EditorAnnotation& annotation, const QRectF& imageRect, double scale)
{
    const QSizeF canvasSize = imageRect.size();
    QImage image = white((canvasSize * scale).toSize());
    image.setDevicePixelRatio(scale);
    CanvasPaintContext context;
    context.imageSize = QSizeF(imageSize);
    context.draftTextStyle = draftStyle();
    context.accent = QColor(0, 122, 255);
    QPainterPath canvas;
    canvas.addRect(QRectF(QPointF(0, 0), canvasSize));
    AnnotationSpriteCache sprites;
    QPainter painter(&image);
    sprites.paint(painter, {annotation}, std::nullopt, canvas, imageRect, context, scale);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// The annotation in the rendered image of a white screenshot of `imageSize` points, `density`
// pixels per point.
QImage exported(const EditorAnnotation& annotation, double density)
{
    EditorRenderInput input;
    input.source.image = white(imageSize * density);
    input.source.pointSize = QSizeF(imageSize);
    input.annotations = {annotation};
    input.draftTextStyle = draftStyle();
    QImage image = EditorRenderer::render(input).value_or(QImage());
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool isWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// The pixels that differ by more than the tolerance in a channel, outside `allowed`.
int differingPixels(const QImage& a, const QImage& b, const QList<QRect>& allowed = {}, int tolerance = blendTolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (difference > tolerance
                && std::none_of(allowed.begin(), allowed.end(), [&](const QRect& r) { return r.contains(x, y); }))
                ++count;
        }
    return count;
}

// The four corner squares of a rectangle annotation's box, where the two targets' corners differ.
QList<QRect> cornerSquares(const EditorAnnotation& annotation, const QSizeF& mapped, double scale)
{
    const QRectF box = QRectF(QPointF(annotation.start.x() * mapped.width(), annotation.start.y() * mapped.height()),
                              QPointF(annotation.end.x() * mapped.width(), annotation.end.y() * mapped.height()))
                           .normalized();
    const double reach = (6 + annotation.lineWidth) * scale;
    QList<QRect> squares;
    for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        squares.append(QRectF(corner - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect());
    return squares;
}

} // namespace

// With the image shown at its own size, both routes paint every kind alike; rectangles differ in
// their corners only; a pen without points and a crop rectangle show on the canvas only.
TEST(PaintTargetAgreement, EveryKindPaintsAlikeAtTheImagesOwnSizeButForTheListedDifferences)
{
    const QRectF imageRect(QPointF(0, 0), QSizeF(imageSize));
    for (const double scale : {1.0, 2.0}) {
        for (const Kind& kind : everyKind()) {
            SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(scale));
            const QImage canvas = onCanvas(kind.annotation, imageRect, scale);
            const QImage image = exported(kind.annotation, scale);
            EXPECT_FALSE(isWhite(image));
            const bool rectangle = kind.annotation.tool == EditorTool::rectangle;
            const QList<QRect> corners =
                rectangle ? cornerSquares(kind.annotation, QSizeF(imageSize) * scale, scale) : QList<QRect>();
            EXPECT_EQ(differingPixels(canvas, image, corners), 0);
            if (rectangle)
                EXPECT_GT(differingPixels(canvas, image), 0) << "corner radius 4 against 6";
        }
        EditorAnnotation empty = makeAnnotation(EditorTool::pen, {0.5, 0.5}, {0.5, 0.5}, ink, 8);
        EditorAnnotation crop = makeAnnotation(EditorTool::crop, {0.2, 0.2}, {0.6, 0.6}, ink, 5);
        for (const EditorAnnotation& canvasOnly : {empty, crop}) {
            SCOPED_TRACE(toRawValue(canvasOnly.tool).toStdString());
            EXPECT_FALSE(isWhite(onCanvas(canvasOnly, imageRect, scale)));
            EXPECT_TRUE(isWhite(exported(canvasOnly, scale)));
        }
    }
}

// With the image shown at twice its size, the canvas is the rendered image at twice its density,
// once stroke widths are mapped: a width stays in canvas points on the canvas, in image points in
// the rendered image. Text follows the display scale.
TEST(PaintTargetAgreement, AtTwiceTheSizeTheCanvasIsTheRenderedImageWithWidthsMapped)
{
    const QRectF imageRect(QPointF(0, 0), QSizeF(imageSize) * 2);
    QList<QImage> renders;
    for (const Kind& kind : everyKind()) {
        SCOPED_TRACE(kind.name);
        const QImage canvas = onCanvas(kind.annotation, imageRect, 1);
        EditorAnnotation inImagePoints = kind.annotation;
        if (inImagePoints.tool != EditorTool::text)
            inImagePoints.lineWidth /= 2;
        const QImage image = exported(inImagePoints, 2);
        const QList<QRect> corners = kind.annotation.tool == EditorTool::rectangle
                                         ? cornerSquares(kind.annotation, imageRect.size(), 2)
                                         : QList<QRect>();
        EXPECT_EQ(differingPixels(canvas, image, corners, mappedTolerance), 0);
        // Unmapped, the widths differ.
        if (kind.annotation.tool != EditorTool::text && kind.annotation.lineWidth > 2)
            EXPECT_GT(differingPixels(canvas, exported(kind.annotation, 2), corners), 0);
        QImage pair(canvas.width() * 2 + 8, canvas.height(), QImage::Format_RGB32);
        pair.fill(Qt::gray);
        QPainter painter(&pair);
        painter.drawImage(0, 0, canvas);
        painter.drawImage(canvas.width() + 8, 0, image);
        painter.end();
        renders.append(pair);
    }
    QImage sheet(renders.first().width(), renders.first().height() * int(renders.size()), QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (qsizetype index = 0; index < renders.size(); ++index)
        painter.drawImage(0, int(index) * renders.first().height(), renders[index]);
    painter.end();
    saveRender(sheet, QStringLiteral("paint-targets-canvas-and-export-at-twice-the-size"));
}
