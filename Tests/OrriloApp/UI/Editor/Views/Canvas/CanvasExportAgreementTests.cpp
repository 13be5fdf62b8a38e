// What the canvas shows of each annotation against the rendered image of the same state, scaled to
// the canvas's size: the same painted area but for the differences the two drawings are allowed
// (stroke widths in canvas points against image points, crop frames and point-less pens shown on the
// canvas only).
#include "Editor/Rendering/AnnotationTextBox.h"
#include "Editor/State/EditorState.h"
#include "Editor/Text/EditorFontResolver.h"
#include "Editor/Text/EditorTextLayout.h"
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QColor ink(200, 30, 60);

// Each kind of annotation once, on an image 1.6 times as wide as high. Two pens leave the box of
// their end points: one goes down and comes back before it turns right, one zig-zags about a level
// line.
struct Kinds
{
    QList<EditorAnnotation> all;

    Kinds()
    {
        all.append(makeAnnotation(EditorTool::rectangle, {0.06, 0.08}, {0.3, 0.34}, ink, 5));
        EditorAnnotation ellipse = makeAnnotation(EditorTool::ellipse, {0.54, 0.36}, {0.36, 0.08}, ink, 4);
        ellipse.fillEnabled = true;
        ellipse.fillOpacity = 0.22;
        all.append(ellipse);
        all.append(makeAnnotation(EditorTool::line, {0.92, 0.3}, {0.62, 0.1}, ink, 4));
        all.append(makeAnnotation(EditorTool::arrow, {0.08, 0.9}, {0.28, 0.56}, ink, 6));
        EditorAnnotation backAndForth = makeAnnotation(EditorTool::pen, {0.36, 0.45}, {0.58, 0.45}, ink, 5);
        backAndForth.points = QList<QPointF>{{0.36, 0.45}, {0.46, 0.61}, {0.36, 0.45}, {0.58, 0.45}};
        all.append(backAndForth);
        EditorAnnotation zigZag = makeAnnotation(EditorTool::pen, {0.36, 0.78}, {0.6, 0.78}, ink, 3);
        zigZag.points =
            QList<QPointF>{{0.36, 0.78}, {0.42, 0.68}, {0.48, 0.9}, {0.54, 0.66}, {0.57, 0.92}, {0.6, 0.78}};
        all.append(zigZag);
        EditorAnnotation text = makeAnnotation(EditorTool::text, {0.64, 0.42}, {0.94, 0.42}, ink, 40);
        text.text = QStringLiteral("Ship it by Friday then celebrate");
        EditorTextStyle style;
        style.fontSize = 40;
        style.isBold = true;
        text.textStyle = style;
        all.append(text);
    }
};

// The box of the pixels that differ from white by more than a faint fill.
QRect inkedBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (255 - std::min({c.red(), c.green(), c.blue()}) > 32)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

// The part of the window where the image lies, and the rendered image scaled to that size.
struct Pair
{
    QImage canvas;
    QImage exported;
};

// The canvas's footer lies over the image's lowest points; the annotations stay above them.
constexpr int footerReach = 32;

Pair canvasAndExport(const EditorViewFixture& fixture)
{
    const QImage window = fixture.grab();
    const QRect imageRect = fixture.imageRectInWindow().toRect().adjusted(0, 0, 0, -footerReach);
    Pair pair;
    pair.canvas = window.copy(imageRect).convertToFormat(QImage::Format_RGB32);
    const std::optional<QImage> rendered = fixture.state().renderedImage();
    if (rendered) {
        QImage flat(rendered->size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, *rendered);
        painter.end();
        const QSize shown = fixture.imageRectInWindow().toRect().size();
        pair.exported = flat.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .copy(QRect(QPoint(0, 0), imageRect.size()));
    }
    return pair;
}

QImage sideBySide(const Pair& pair)
{
    const int gap = 16;
    QImage image(pair.canvas.width() * 2 + gap, pair.canvas.height(), QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.drawImage(0, 0, pair.canvas);
    painter.drawImage(pair.canvas.width() + gap, 0, pair.exported);
    return image;
}

QImage whiteScreenshot(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// At three display scales, and with the inspector narrowing the canvas, every kind of annotation
// covers on the canvas the area it covers in the rendered image: a stroke's box agrees within its
// line width and 2 pixels, text within 2 pixels (the same line breaks); a crop frame and a pen
// without points show on the canvas only.
TEST(CanvasAgainstExport, EveryAnnotationKindCoversTheSameAreaAtSeveralDisplayScales)
{
    const Kinds kinds;
    for (const QSize size : {QSize(800, 500), QSize(1440, 900), QSize(2400, 1500)}) {
        for (const bool inspector : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2%3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(inspector ? QStringLiteral(", inspector") : QString())
                             .toStdString());
            EditorViewFixture fixture(whiteScreenshot(size));
            EditorState& state = fixture.state();
            state.setShowBackgroundInspector(inspector);
            // The inspector turns the background on; its stage is not what is compared here.
            state.setBackgroundEnabled(false);
            fixture.settle();
            for (const EditorAnnotation& annotation : kinds.all) {
                SCOPED_TRACE(toRawValue(annotation.tool).toStdString());
                state.setAnnotations({annotation});
                const Pair pair = canvasAndExport(fixture);
                ASSERT_FALSE(pair.exported.isNull());
                const QRect onCanvas = inkedBounds(pair.canvas);
                const QRect exported = inkedBounds(pair.exported);
                const double tolerance = annotation.tool == EditorTool::text ? 2 : annotation.lineWidth + 2;
                EXPECT_LE(std::abs(onCanvas.left() - exported.left()), tolerance);
                EXPECT_LE(std::abs(onCanvas.top() - exported.top()), tolerance);
                EXPECT_LE(std::abs(onCanvas.right() - exported.right()), tolerance);
                EXPECT_LE(std::abs(onCanvas.bottom() - exported.bottom()), tolerance)
                    << onCanvas.bottom() << " " << exported.bottom();
            }

            // Shown on the canvas only.
            EditorAnnotation crop = makeAnnotation(EditorTool::crop, {0.2, 0.2}, {0.6, 0.6}, ink, 5);
            EditorAnnotation dot = makeAnnotation(EditorTool::pen, {0.5, 0.5}, {0.5, 0.5}, ink, 8);
            for (const EditorAnnotation& annotation : {crop, dot}) {
                state.setAnnotations({annotation});
                const Pair pair = canvasAndExport(fixture);
                EXPECT_FALSE(inkedBounds(pair.canvas).isEmpty());
                EXPECT_TRUE(inkedBounds(pair.exported).isEmpty());
            }

            state.setAnnotations(kinds.all);
            saveRender(sideBySide(canvasAndExport(fixture)),
                       QStringLiteral("canvas-and-export-%1x%2%3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(inspector ? QStringLiteral("-inspector") : QString()));
        }
    }
}

// Text laid out for the canvas breaks its lines where the rendered image does at any display scale
// where both boxes are equally wide in image points; where the canvas's 80-point floor makes its box
// wider than the image's, the canvas's width stands.
TEST(CanvasAgainstExport, TextWrapsAsInTheRenderedImageAtEveryDisplayScale)
{
    EditorViewFixture fixture(whiteScreenshot(QSize(1000, 600)));
    const CanvasPaintContext context = fixture.canvas()->paintContext();
    EditorAnnotation text = makeAnnotation(EditorTool::text, {0.1, 0.1}, {0.4, 0.1}, ink, 40);
    text.text = QStringLiteral("Ship it by Friday then celebrate with the whole team");
    for (const bool bold : {false, true}) {
        EditorTextStyle style;
        style.fontSize = 40;
        style.isBold = bold;
        text.textStyle = style;
        // The rendered image's layout: 300 image points wide, in the style's own points.
        const EditorTextLayout exported(*text.text, EditorFontResolver::font(style), style.alignment, 300);
        for (double scale = 0.3; scale < 2.5; scale += 0.0137) {
            SCOPED_TRACE(scale);
            const QRectF imageRect(0, 0, 1000 * scale, 600 * scale);
            const AnnotationTextBox box(text, context.target(imageRect));
            EXPECT_NEAR(box.box().width(), 300 * scale, 1e-9);
            EXPECT_EQ(box.lineCount(), exported.lineCount());
            EXPECT_NEAR(box.box().height(), std::max(exported.height() * scale, 18.0), 1.01);
        }
    }

    // A stored width of 60 image points shown at half size: the canvas's box is 80 points wide (160
    // image points), the rendered image's 80 image points.
    text.end = QPointF(0.16, 0.1);
    text.text = QStringLiteral("one two three four");
    const AnnotationTextBox narrow(text, context.target(QRectF(0, 0, 500, 300)));
    EXPECT_DOUBLE_EQ(narrow.box().width(), 80);
    const EditorTextLayout wide(*text.text, EditorFontResolver::font(*text.textStyle), EditorTextAlignment::leading,
                                160);
    EXPECT_EQ(narrow.lineCount(), wide.lineCount());
}
