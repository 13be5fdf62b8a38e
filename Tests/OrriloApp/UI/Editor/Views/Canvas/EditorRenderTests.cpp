#include "Editor/Rendering/AnnotationPainter.h"
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/Canvas/SelectionOverlayPainter.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QColor red(255, 59, 48);
const QColor green(40, 205, 65);
const QColor orange(255, 149, 0);
const QColor magenta(255, 0, 255);
const QColor purple(175, 82, 222);
const QColor textColor(150, 20, 40);

struct Scene
{
    EditorAnnotation rectangle = makeAnnotation(EditorTool::rectangle, {0.06, 0.1}, {0.3, 0.35}, red, 5);
    EditorAnnotation ellipse = makeAnnotation(EditorTool::ellipse, {0.56, 0.38}, {0.36, 0.1}, green, 4);
    EditorAnnotation line = makeAnnotation(EditorTool::line, {0.92, 0.3}, {0.62, 0.12}, orange, 4);
    EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.1, 0.85}, {0.3, 0.55}, magenta, 6);
    EditorAnnotation pen = makeAnnotation(EditorTool::pen, {0.38, 0.62}, {0.6, 0.7}, purple, 5);
    EditorAnnotation text = makeAnnotation(EditorTool::text, {0.66, 0.45}, {0.95, 0.45}, textColor, 36);
    EditorAnnotation crop = makeAnnotation(EditorTool::crop, {0.62, 0.66}, {0.95, 0.93}, Qt::black, 5);
    // Pens whose points leave the box of their end points: down and back before turning right, and a
    // zig-zag about a level line.
    EditorAnnotation backAndForth = makeAnnotation(EditorTool::pen, {0.38, 0.43}, {0.58, 0.43}, purple, 4);
    EditorAnnotation zigZag = makeAnnotation(EditorTool::pen, {0.36, 0.87}, {0.58, 0.87}, purple, 3);

    Scene()
    {
        ellipse.fillEnabled = true;
        ellipse.fillOpacity = 0.22;
        pen.points = QList<QPointF>{{0.38, 0.62}, {0.42, 0.74}, {0.46, 0.64}, {0.5, 0.76}, {0.54, 0.66}, {0.6, 0.7}};
        backAndForth.points = QList<QPointF>{{0.38, 0.43}, {0.48, 0.56}, {0.38, 0.43}, {0.58, 0.43}};
        zigZag.points = QList<QPointF>{{0.36, 0.87}, {0.42, 0.8}, {0.48, 0.95}, {0.54, 0.8}, {0.58, 0.87}};
        text.text = QStringLiteral("Ship it!\nFriday");
        EditorTextStyle style;
        style.fontSize = 40;
        style.isBold = true;
        text.textStyle = style;
    }

    QList<EditorAnnotation> all() const
    {
        return {rectangle, ellipse, line, arrow, pen, text, crop, backAndForth, zigZag};
    }
};

QColor pixelAt(const QImage& image, const QPointF& point)
{
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

// The screenshot's own colour at a normalised point.
QColor screenshotAt(const QPointF& normalized)
{
    static const QImage shot = sampleScreenshot();
    return shot.pixelColor(int(normalized.x() * shot.width()), int(normalized.y() * shot.height()));
}

QColor blended(const QColor& over, double opacity, const QColor& under)
{
    return QColor::fromRgbF(float(over.redF() * opacity + under.redF() * (1 - opacity)),
                            float(over.greenF() * opacity + under.greenF() * (1 - opacity)),
                            float(over.blueF() * opacity + under.blueF() * (1 - opacity)));
}

QPointF midpoint(const QPointF& a, const QPointF& b) { return (a + b) / 2; }

int colorDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A thin antialiased stroke covers its pixels only in part: it counts where it moved the pixel at
// least halfway from what lay under it towards its colour.
bool tintedTowards(const QColor& drawn, const QColor& under, const QColor& stroke)
{
    return colorDistance(drawn, stroke) * 2 <= colorDistance(under, stroke) && colorDistance(under, stroke) > 20;
}

// Every annotation's pixels are where its geometry puts them.
void expectAnnotationPixels(const EditorViewFixture& fixture, const Scene& scene, const QImage& image)
{
    auto at = [&](const QPointF& normalized) { return pixelAt(image, fixture.windowPoint(normalized)); };

    // Rectangle: the middle of its top edge is on the stroke; its inside shows the screenshot.
    EXPECT_TRUE(colorNear(at({0.18, 0.1}), red, 30)) << at({0.18, 0.1}).name().toStdString();
    EXPECT_TRUE(colorNear(at({0.18, 0.3}), screenshotAt({0.18, 0.3}), 30));
    // Ellipse, filled at 22 %: its centre is the blend, its leftmost point is on the stroke.
    EXPECT_TRUE(colorNear(at({0.46, 0.24}), blended(green, 0.22, screenshotAt({0.46, 0.24})), 10))
        << at({0.46, 0.24}).name().toStdString();
    EXPECT_TRUE(colorNear(at({0.36, 0.24}), green, 40));
    // Line and arrow: the middle of the shaft, and a point on the arrow's head.
    EXPECT_TRUE(colorNear(at(midpoint(scene.line.start, scene.line.end)), orange, 30));
    EXPECT_TRUE(colorNear(at(midpoint(scene.arrow.start, scene.arrow.end)), magenta, 30));
    const QPointF tail = fixture.windowPoint(scene.arrow.start);
    const QPointF tip = fixture.windowPoint(scene.arrow.end);
    const QLineF head = AnnotationPainter::arrowHead(tail, tip, scene.arrow.lineWidth).first();
    EXPECT_TRUE(colorNear(pixelAt(image, head.pointAt(0.6)), magenta, 40));
    // Pen: a point of the stroke, and the points of strokes farthest out of their end points' box.
    EXPECT_TRUE(colorNear(at(scene.pen.points->at(2)), purple, 30));
    for (const QPointF& turn :
         {scene.backAndForth.points->at(1), scene.zigZag.points->at(1), scene.zigZag.points->at(2)})
        EXPECT_TRUE(colorNear(at(turn), purple, 40)) << at(turn).name().toStdString();
    // Text: the first line's glyphs are inside the box below its top-left corner.
    const QPointF corner = fixture.windowPoint(scene.text.start);
    int inked = 0;
    for (int x = int(corner.x()); x < int(corner.x()) + 120; ++x)
        for (int y = int(corner.y()); y < int(corner.y()) + 30; ++y)
            inked += colorNear(image.pixelColor(x, y), textColor, 40) ? 1 : 0;
    EXPECT_GT(inked, 200);
    // Crop: the inside is shaded by a tenth; the frame is dashed in the accent colour.
    EXPECT_TRUE(colorNear(at({0.78, 0.8}), blended(Qt::black, 0.1, screenshotAt({0.78, 0.8})), 8))
        << at({0.78, 0.8}).name().toStdString();
    const QColor accent = fixture.canvas()->palette().color(QPalette::Highlight);
    int dashes = 0;
    for (double x = 0.66; x < 0.9; x += 0.002)
        dashes += colorNear(at({x, 0.66}), accent, 40) ? 1 : 0;
    EXPECT_GT(dashes, 20);
}

} // namespace

TEST(EditorRender, EveryAnnotationKindSelectedAndNotInBothAppearances)
{
    const Scene scene;
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(look.toStdString());
        DarkAppearance appearance(dark);
        EditorViewFixture fixture;
        EditorState& state = fixture.state();
        state.setAnnotations(scene.all());
        fixture.settle();

        const QImage plain = fixture.grab();
        expectAnnotationPixels(fixture, scene, plain);
        saveRender(fixture.grab(2), QStringLiteral("editor-annotations-") + look);

        // All selected: outlines without handles.
        QSet<QUuid> everything;
        for (const EditorAnnotation& annotation : scene.all())
            everything.insert(annotation.id);
        state.setSelectedAnnotationIDs(everything);
        state.setSelectedAnnotationID(scene.arrow.id);
        const QImage outlined = fixture.grab();
        saveRender(fixture.grab(2), QStringLiteral("editor-annotations-all-selected-") + look);
        const CanvasPaintContext context = fixture.canvas()->paintContext();
        const QRectF imageRect = fixture.canvas()->canvasGeometry().imageRect;
        const QPoint canvasOrigin = fixture.canvas()->mapTo(fixture.window.get(), QPoint(0, 0));
        const QColor accent = context.accent;
        for (const EditorAnnotation& annotation : scene.all()) {
            SCOPED_TRACE(toRawValue(annotation.tool).toStdString());
            // No handle is drawn while several are selected: the round handles' places look as
            // before, and the text box's corners are not the white of its square handles.
            for (const QPointF& handle : SelectionOverlayPainter::handleCentres(annotation, imageRect, context)) {
                const QColor drawn = pixelAt(outlined, handle + canvasOrigin);
                if (annotation.tool == EditorTool::text)
                    EXPECT_FALSE(colorNear(drawn, Qt::white, 30));
                else
                    EXPECT_TRUE(colorNear(drawn, pixelAt(plain, handle + canvasOrigin), 12));
            }
        }

        // One at a time: its outline and handles, where the hit test looks for them.
        for (const EditorAnnotation& annotation : scene.all()) {
            const QString kind = toRawValue(annotation.tool);
            SCOPED_TRACE(kind.toStdString());
            state.setSelectedAnnotationIDs({annotation.id});
            state.setSelectedAnnotationID(annotation.id);
            const QImage selected = fixture.grab();
            if (annotation.tool == EditorTool::arrow || annotation.tool == EditorTool::text
                || annotation.tool == EditorTool::rectangle)
                saveRender(fixture.grab(2), QStringLiteral("editor-selected-%1-%2").arg(kind, look));
            const QList<QPointF> handles = SelectionOverlayPainter::handleCentres(annotation, imageRect, context);
            EXPECT_EQ(handles.isEmpty(), annotation.tool == EditorTool::pen);
            for (const QPointF& handle : handles) {
                const QColor drawn = pixelAt(selected, handle + canvasOrigin);
                if (annotation.tool == EditorTool::text)
                    EXPECT_TRUE(colorNear(drawn, Qt::white, 10)) << drawn.name().toStdString();
                else
                    EXPECT_TRUE(colorNear(drawn, accent, 10)) << drawn.name().toStdString();
                EXPECT_TRUE(state.resizeHandleTarget(handle, annotation, imageRect).has_value());
            }
            // The outline surrounds the annotation: 4 points out for boxes, 10 for strokes.
            const QRectF outline = SelectionOverlayPainter::outlineRect(annotation, imageRect, context);
            int marked = 0;
            for (double x = outline.left() + 8; x < outline.right() - 8; x += 1) {
                bool near = false;
                for (const double dy : {-1.0, 0.0, 1.0}) {
                    const QPointF point = QPointF(x, outline.top() + dy) + canvasOrigin;
                    near = near || tintedTowards(pixelAt(selected, point), pixelAt(plain, point), accent);
                }
                marked += near ? 1 : 0;
            }
            // Dashes of 4 on and 3 off, or a solid line for text.
            EXPECT_GT(marked, int(outline.width() / 3)) << "outline along the top edge";
        }
        state.setSelectedAnnotationIDs({});
        state.setSelectedAnnotationID(std::nullopt);

        // With a tool active, selected annotations show no marks.
        state.setSelectedAnnotationIDs({scene.rectangle.id});
        state.setSelectedAnnotationID(scene.rectangle.id);
        state.setTool(EditorTool::line);
        const QImage withTool = fixture.grab();
        const QPointF handle =
            SelectionOverlayPainter::handleCentres(scene.rectangle, imageRect, context).first() + canvasOrigin;
        EXPECT_FALSE(colorNear(pixelAt(withTool, handle), accent, 10));
    }
}
