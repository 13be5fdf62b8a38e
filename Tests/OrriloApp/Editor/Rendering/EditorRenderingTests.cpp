/*
 * Checks how an EditorState renders its screenshot and annotations into a QImage, and the
 * background style values behind that render. Local helpers build shape annotations, find the
 * darkest nearby pixel and compute an expected washed colour. The fixture makes states with
 * automatic background styling off, so each test sets padding, corner radius and shadow by hand.
 * The tests go from plain EditorBackgroundStyle values to rendered pixels for margin, corners,
 * shadow, fills, strokes, text, pixel density and transparency, then to the fallback style, decode
 * caching and a showcase render saved for viewing.
 */
#include "Editor/Document/ScreenshotImageCache.h"
#include "Editor/Export/ImageEncoding.h"
#include "Editor/Model/EditorColors.h"
#include "Editor/Rendering/EditorBackgroundStyle.h"
#include "EditorTestContext.h"

#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Coordinates are fractions of the image, 0 to 1; other annotation fields keep their defaults.
EditorAnnotation shape(EditorTool tool, QPointF start, QPointF end, QColor color = Qt::red, double lineWidth = 4)
{
    EditorAnnotation annotation;
    annotation.tool = tool;
    annotation.start = start;
    annotation.end = end;
    annotation.color = color;
    annotation.lineWidth = lineWidth;
    return annotation;
}

// The darkest lightness among the pixel and its eight neighbours.
int darkestNear(const QImage& image, QPoint point)
{
    // Starts at full lightness so any darker neighbour lowers it; the point should lie at least
    // one pixel inside the image.
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, image.pixelColor(point + QPoint(dx, dy)).lightness());
    return darkest;
}

QColor washed(const QColor& color, double amount)
{
    const double a = EditorBackgroundStyle::washOpacity(amount);
    // Each channel is mixed toward white by the wash opacity a, c x (1 - a) + a, then scaled to
    // 0-255 and rounded; for a = 0.5 black gives lround(127.5) = 128.
    auto channel = [a](double c) { return int(std::lround((c * (1 - a) + a) * 255)); };
    return QColor(channel(color.redF()), channel(color.greenF()), channel(color.blueF()));
}

class EditorRendering : public ::testing::Test
{
protected:
    // Automatic style is switched off so the padding, radius and shadow a test sets are not
    // replaced by values from the image size.
    std::unique_ptr<EditorState> stateFor(const QString& screenshot)
    {
        auto state = context.makeState(screenshot);
        state->setBackgroundAutoStyleEnabled(false);
        return state;
    }
    // Writes a plain white PNG of the given size, under the same file name each time.
    QString white(QSize size)
    {
        return writeTestPng(context.screenshotFolder() + QStringLiteral("/White.png"), size, Qt::white);
    }

    EditorTestContext context;
};

} // namespace

TEST(EditorBackgroundStyle, ShadowValuesFollowTheAmountOnlyWithTheBackground)
{
    // With the background on, opacity is 0.05 + 0.2 x amount, radius 4 + 16 x amount and offset 2
    // + 6 x amount, so 0.24 gives 0.098, 7.84 and 3.44; 0.001 still gives no shadow while 0.0011
    // follows the formula, and with the background off every value is zero.
    const struct
    {
        bool background;
        double amount;
        double opacity, radius, yOffset;
    } cases[] = {
        {true, 1.0, 0.25, 20, 8}, {true, 0.24, 0.098, 7.84, 3.44},
        {true, 0.001, 0, 0, 0},   {true, 0.0011, 0.05022, 4.0176, 2.0066},
        {false, 1.0, 0, 0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.amount) + (test.background ? " on" : " off"));
        const auto shadow = EditorBackgroundStyle::contentShadow(test.background, test.amount);
        EXPECT_NEAR(shadow.opacity, test.opacity, 1e-9);
        EXPECT_NEAR(shadow.radius, test.radius, 1e-9);
        EXPECT_NEAR(shadow.yOffset, test.yOffset, 1e-9);
    }
}

TEST(EditorBackgroundStyle, TheAutomaticStyleFollowsTheShorterSide)
{
    // Padding is 0.065 times the shorter side, rounded: 900 gives 58.5, hence 59; 300 gives 19.5,
    // raised to 28; 2000 gives 130, lowered to 76. A missing or zero size gives the defaults 52,
    // 20 and 0.24.
    const struct
    {
        std::optional<QSizeF> size;
        double padding, radius, shadow;
    } cases[] = {
        {QSizeF(1440, 900), 59, 22, 0.2575},
        {QSizeF(300, 800), 28, 16, 0.18},
        {QSizeF(2000, 2400), 76, 28, 0.3},
        // Halves round away from zero: 0.065 x 450 = 29.25, 0.065 x 438 = 28.47.
        {QSizeF(450, 450), 29, 16, 0.1825},
        {QSizeF(438, 900), 28, 16, 0.18},
        {std::nullopt, 52, 20, 0.24},
        {QSizeF(0, 900), 52, 20, 0.24},
    };
    for (const auto& test : cases) {
        const auto style = EditorBackgroundStyle::automaticStyle(test.size);
        EXPECT_EQ(style.padding, test.padding);
        EXPECT_EQ(style.cornerRadius, test.radius);
        EXPECT_NEAR(style.shadowAmount, test.shadow, 1e-9);
    }
}

TEST_F(EditorRendering, WithoutTheBackgroundTheImageIsAllThereIs)
{
    const auto state =
        stateFor(writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(64, 48)));
    // Padding, radius and shadow are set only to show that they have no effect while the
    // background is off.
    state->setCanvasPadding(30);
    state->setContentCornerRadius(12);
    state->setContentShadowAmount(1);
    const QImage image = *state->renderedImage();
    EXPECT_EQ(image.size(), QSize(64, 48));
    // A plain PNG renders at one device pixel per point.
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    // Square corners, no wash, no shadow.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(63, 0), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(0, 47), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(63, 47), QColor(Qt::yellow));
}

TEST_F(EditorRendering, TheBackgroundAddsItsMarginAtLeastEight)
{
    const auto state =
        stateFor(writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(64, 48)));
    state->setBackgroundEnabled(true);
    state->setCanvasPadding(0);
    state->setSelectedBackgroundPresetID(100);
    const QImage image = *state->renderedImage();
    // Padding 0 is raised to a margin of 8 on each side: 64 + 2 x 8 = 80 and 48 + 2 x 8 = 64.
    EXPECT_EQ(image.size(), QSize(80, 64));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
    // The image starts exactly at (8, 8); column 7 is still background.
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(7, 8), QColor(Qt::white));
    // (71, 55) is the image's last pixel, 8 + 63 across and 8 + 47 down.
    EXPECT_EQ(image.pixelColor(71, 55), QColor(Qt::yellow));

    // A solid preset washed with white; an unknown preset id draws the first preset.
    state->setSelectedBackgroundPresetID(105);
    // The implicit background is on by default, so the solid is washed by 0.36 and compared with
    // washed() rather than plain black.
    EXPECT_TRUE(colorNear(state->renderedImage()->pixelColor(2, 40), washed(Qt::black, 0.36)));
    state->setImplicitBackgroundEnabled(false);
    EXPECT_EQ(state->renderedImage()->pixelColor(2, 40), QColor(Qt::black));
    // No preset has id 42, so the first preset's gradient is drawn, its first colour at the top
    // left and its last at the bottom right, each within a tolerance of 4.
    state->setSelectedBackgroundPresetID(42);
    EXPECT_TRUE(
        colorNear(state->renderedImage()->pixelColor(0, 0), EditorBackgroundPreset::withID(0).colors.first(), 4));
    EXPECT_TRUE(
        colorNear(state->renderedImage()->pixelColor(79, 63), EditorBackgroundPreset::withID(0).colors.last(), 4));
}

TEST_F(EditorRendering, RoundedCornersAndTheShadowSitOnTheBackground)
{
    const auto state =
        stateFor(writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(200, 120), Qt::red));
    state->setBackgroundEnabled(true);
    state->setSelectedBackgroundPresetID(100);
    state->setImplicitBackgroundEnabled(false);
    state->setCanvasPadding(40);
    state->setContentCornerRadius(20);
    const QImage flat = *state->renderedImage();
    // Padding 40 on each side: 200 + 80 by 120 + 80.
    EXPECT_EQ(flat.size(), QSize(280, 200));
    // The corner is cut round: background at the very corner, image a radius inside.
    EXPECT_EQ(flat.pixelColor(40, 40), QColor(Qt::white));
    EXPECT_EQ(flat.pixelColor(60, 60), QColor(Qt::red));
    // Away from the corners the image reaches the top row 40, while row 165 lies below the image,
    // whose last row is 159.
    EXPECT_EQ(flat.pixelColor(140, 40), QColor(Qt::red));
    EXPECT_EQ(flat.pixelColor(140, 165), QColor(Qt::white));

    state->setContentShadowAmount(1);
    const QImage shadowed = *state->renderedImage();
    saveRender(shadowed, QStringLiteral("render-rounded-shadow"));
    // The shadow falls downwards: darker below the image than above it, nothing far away.
    const int below = shadowed.pixelColor(140, 165).lightness();
    // Row 34 is six rows above the image and row 165 five below it, so a downward offset shows as
    // the lower row being darker by more than 10.
    const int above = shadowed.pixelColor(140, 34).lightness();
    EXPECT_LT(below, 235);
    EXPECT_LT(below, above - 10);
    // The far corner stays pure white, so the shadow does not spread to the edge of the margin.
    EXPECT_EQ(shadowed.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(shadowed.pixelColor(140, 100), QColor(Qt::red));
}

TEST_F(EditorRendering, ShapesFillAtTheirOpacityUnderAFullOutline)
{
    const auto state = stateFor(white(QSize(200, 200)));
    EditorAnnotation rect = shape(EditorTool::rectangle, {0.25, 0.25}, {0.75, 0.75}, Qt::red, 4);
    rect.fillEnabled = true;
    rect.fillOpacity = 0.22;
    EditorAnnotation unfilled = shape(EditorTool::ellipse, {0.05, 0.05}, {0.2, 0.2}, Qt::blue, 2);
    unfilled.fillOpacity = 1;
    state->setAnnotations({rect, unfilled});
    const QImage image = *state->renderedImage();
    // A red fill at 0.22 over white leaves green and blue at 255 x (1 - 0.22) = 198.9, close to
    // 199.
    EXPECT_TRUE(colorNear(image.pixelColor(100, 100), QColor(255, 199, 199)));
    // Columns 50 and 150 are the outline at 0.25 and 0.75 of 200, drawn fully red over the fill.
    EXPECT_EQ(image.pixelColor(50, 100), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::red));
    // An ellipse with its fill off is see-through.
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::white));
    // (10, 25) is on the ellipse's left edge, 0.05 of 200, where the blue outline is drawn
    // although fillOpacity is 1.
    EXPECT_EQ(image.pixelColor(10, 25).blue(), 255);
    EXPECT_LT(image.pixelColor(10, 25).red(), 128);
}

TEST_F(EditorRendering, PenStrokesArrowsAndLinesAreDrawnInImagePoints)
{
    const auto state = stateFor(white(QSize(200, 200)));
    // A pen stroke with one point draws a dot as wide as the line, 10, centred at (100, 100):
    // (100, 103) is inside its radius of 5 and (107, 100) outside.
    EditorAnnotation dot = shape(EditorTool::pen, {0, 0}, {0, 0}, Qt::black, 10);
    dot.points = QList<QPointF>{{0.5, 0.5}};
    EditorAnnotation thinDot = shape(EditorTool::pen, {0, 0}, {0, 0}, Qt::black, 1);
    thinDot.points = QList<QPointF>{{0.1, 0.9}};
    // A pen annotation without points draws nothing, which leaves (180, 180) white.
    EditorAnnotation empty = shape(EditorTool::pen, {0.9, 0.9}, {0.9, 0.9}, Qt::black, 10);
    const EditorAnnotation thinArrow = shape(EditorTool::arrow, {0.1, 0.2}, {0.9, 0.2}, Qt::black, 2);
    const EditorAnnotation thickArrow = shape(EditorTool::arrow, {0.1, 0.7}, {0.9, 0.7}, Qt::black, 5);
    const EditorAnnotation crop = shape(EditorTool::crop, {0.0, 0.0}, {1.0, 1.0}, EditorColors::systemBlue(), 1.5);
    state->setAnnotations({dot, thinDot, empty, thinArrow, thickArrow, crop});
    const QImage image = *state->renderedImage();

    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 103), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(107, 100), QColor(Qt::white));
    // Diameter max(1, 2) = 2 around (20, 180).
    EXPECT_LT(image.pixelColor(19, 179).lightness(), 200);
    EXPECT_EQ(image.pixelColor(22, 182), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(180, 180), QColor(Qt::white));

    // Head strokes leave the tip at the shaft's angle + π ± π/7: 10 long at width 2, 16 at width 5.
    auto alongHead = [](QPointF tip, double distance) {
        const double angle = std::numbers::pi - std::numbers::pi / 7;
        return (tip + distance * QPointF(std::cos(angle), std::sin(angle))).toPoint();
    };
    // Both tips sit at x = 0.9 of 200 = 180; 7 along the 10-long stroke finds ink and 13 finds
    // white, 13 along the 16-long stroke finds ink and 21 finds white, and darkestNear absorbs
    // antialiasing.
    EXPECT_LT(darkestNear(image, alongHead({180, 40}, 7)), 100);
    EXPECT_EQ(image.pixelColor(alongHead({180, 40}, 13)), QColor(Qt::white));
    EXPECT_LT(darkestNear(image, alongHead({180, 140}, 13)), 100);
    EXPECT_EQ(image.pixelColor(alongHead({180, 140}, 21)), QColor(Qt::white));
    // The crop rectangle is never drawn.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
}

TEST_F(EditorRendering, TextIsDrawnFromItsAnchorInTheStylesColour)
{
    const auto state = stateFor(white(QSize(400, 200)));
    // For text, start is the anchor: 0.1 x 400 = 40 and 0.25 x 200 = 50 in pixels.
    EditorAnnotation text = shape(EditorTool::text, {0.1, 0.25}, {0.1, 0.25}, Qt::blue, 40);
    text.text = QStringLiteral("Hello\nWorld");
    EditorTextStyle style;
    style.fontSize = 40;
    text.textStyle = style;
    state->setAnnotations({text});
    const QImage image = *state->renderedImage();

    // Blue ink inside the box (x from 40, width min(max(480, 80), 250) = 250; y from 50), none above it.
    int inkInside = 0, inkAbove = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels with little blue or much red are not ink; white is skipped because its red is
            // 255.
            if (pixel.blue() < 200 || pixel.red() > 200)
                continue;
            (y < 48 || x < 38 || x > 292 ? inkAbove : inkInside)++;
        }
    // Any bluish pixel above row 48 or outside columns 38 to 292, two pixels of slack round the
    // box, counts against the text.
    EXPECT_GT(inkInside, 400);
    EXPECT_EQ(inkAbove, 0);
    // Two lines: ink in the second line's band too.
    bool secondLine = false;
    // The second line's band starts one font size lower, at rows 90 to 139, and a pixel with
    // little red there counts as its ink.
    for (int x = 40; x < 290 && !secondLine; ++x)
        for (int y = 50 + 40; y < 50 + 90 && !secondLine; ++y)
            secondLine = image.pixelColor(x, y).red() < 100;
    EXPECT_TRUE(secondLine);
}

TEST_F(EditorRendering, KeepsTheScreenshotsPixelDensity)
{
    // 200 x 100 pixels at 144 dpi: 100 x 50 points.
    const QString screenshot =
        writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Retina.png"), QSize(200, 100), 144);
    const auto state = stateFor(screenshot);
    QImage image = *state->renderedImage();
    // The pixels stay 200 x 100 and the render takes a device pixel ratio of 2 from 144 dpi.
    EXPECT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(199, 99), QColor(Qt::yellow));

    state->setBackgroundEnabled(true);
    state->setCanvasPadding(10);
    image = *state->renderedImage();
    // Padding of 10 points is 20 pixels per side at ratio 2: 200 + 40 by 100 + 40.
    EXPECT_EQ(image.size(), QSize(240, 140));
    // The image's first pixel now sits at (20, 20) and its last at (219, 119).
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(219, 119), QColor(Qt::yellow));

    // The encoded file declares the density: it opens at the same size in points.
    const QString exported = context.environment().path(QStringLiteral("export.png"));
    // imageData gives an optional byte array; it is dereferenced here, so PNG encoding must
    // succeed.
    writeFile(exported, *ImageEncoding::imageData(image, QStringLiteral("png")));
    const auto reloaded = ImageLoader::load(exported);
    ASSERT_TRUE(reloaded);
    // 120 x 70 points is the 240 x 140 pixels at ratio 2, so the density was written into the
    // file.
    EXPECT_EQ(reloaded->pointSize, QSizeF(120, 70));
}

TEST_F(EditorRendering, TransparencySurvivesWithoutTheBackground)
{
    // A 40 x 40 ARGB image, transparent except for a green square from (10, 10) to (29, 29).
    QImage transparent(40, 40, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    QPainter(&transparent).fillRect(10, 10, 20, 20, Qt::green);
    const QString screenshot = context.screenshotFolder() + QStringLiteral("/Cutout.png");
    saveImage(transparent, screenshot);
    const auto state = stateFor(screenshot);
    QImage image = *state->renderedImage();
    // Without the background the render keeps its alpha channel and clear pixels stay clear.
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::green));

    // On the background the transparent parts show the black shape that casts the shadow.
    state->setBackgroundEnabled(true);
    state->setContentShadowAmount(0.5);
    image = *state->renderedImage();
    EXPECT_FALSE(image.hasAlphaChannel());
    // (46, 46) is the screenshot's pixel (2, 2) after the default padding of 44.
    EXPECT_EQ(image.pixelColor(44 + 2, 44 + 2), QColor(Qt::black));
}

TEST_F(EditorRendering, AFileThatIsNoImageRendersNothing)
{
    const QString notAnImage = writeFile(context.screenshotFolder() + QStringLiteral("/Broken.png"), "not a png");
    const auto state = stateFor(notAnImage);
    EXPECT_FALSE(state->renderedImage());
    state->setBackgroundAutoStyleEnabled(true);
    state->setCanvasPadding(10);
    // With no image size to go by, automatic style falls back to 52, 20 and 0.24, the same as a
    // missing size in automaticStyle.
    state->applyAutomaticBackgroundStyleIfNeeded();
    EXPECT_EQ(state->canvasPadding(), 52);
    EXPECT_EQ(state->contentCornerRadius(), 20);
    EXPECT_EQ(state->contentShadowAmount(), 0.24);

    // A path with no file at all also renders nothing.
    const auto missing = stateFor(context.screenshotFolder() + QStringLiteral("/Gone.png"));
    EXPECT_FALSE(missing->renderedImage());
}

TEST_F(EditorRendering, TheAutomaticStyleFollowsTheFileAndOnlyWhenOn)
{
    const auto state = stateFor(white(QSize(1440, 900)));
    state->setCanvasPadding(10);
    // Automatic styling is off, so the call leaves the padding at 10.
    state->applyAutomaticBackgroundStyleIfNeeded();
    EXPECT_EQ(state->canvasPadding(), 10);
    // Turning it on applies it at once and also turns the background on, with the values of the
    // 1440 x 900 case of automaticStyle.
    state->setBackgroundAutoStyleEnabled(true);
    EXPECT_TRUE(state->backgroundEnabled());
    EXPECT_EQ(state->canvasPadding(), 59);
    EXPECT_EQ(state->contentCornerRadius(), 22);
    EXPECT_DOUBLE_EQ(state->contentShadowAmount(), 0.2575);
    // The effective shadow values follow the same formulas as contentShadow with the background
    // on.
    EXPECT_DOUBLE_EQ(state->effectiveContentShadowOpacity(), 0.05 + 0.2 * 0.2575);
    EXPECT_DOUBLE_EQ(state->effectiveContentShadowRadius(), 4 + 16 * 0.2575);
    EXPECT_DOUBLE_EQ(state->effectiveContentShadowYOffset(), 2 + 6 * 0.2575);
}

TEST_F(EditorRendering, DecodesTheScreenshotOncePerVersionOfTheFile)
{
    const QString screenshot = white(QSize(120, 80));
    ScreenshotImageCache cache;
    // image and pointSize for the same unchanged file share one decode.
    cache.image(screenshot);
    cache.pointSize(screenshot);
    cache.image(screenshot);
    EXPECT_EQ(cache.decodeCount(), 1);
    // Same size, new content: the file's identity and time tell.
    ASSERT_TRUE(EditorState::writeImageData(
        readFile(writeTestPng(context.environment().path(QStringLiteral("same.png")), QSize(120, 80), Qt::black)),
        screenshot));
    EXPECT_EQ(cache.image(screenshot)->image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(cache.decodeCount(), 2);

    // The state reads through its own cache; repeated calls here must not keep it from seeing the
    // later rewrite.
    const auto state = stateFor(screenshot);
    state->renderedImage();
    state->imagePointSize();
    state->renderedImage();
    EXPECT_EQ(state->imagePointSize(), QSizeF(120, 80));
    // A rewrite of the file is seen at once.
    ASSERT_TRUE(EditorState::writeImageData(
        readFile(writeTestPng(context.environment().path(QStringLiteral("small.png")), QSize(30, 20))), screenshot));
    // After the rewrite both the point size and the render come from the new 30 x 20 file.
    EXPECT_EQ(state->imagePointSize(), QSizeF(30, 20));
    EXPECT_EQ(state->renderedImage()->size(), QSize(30, 20));
}

TEST_F(EditorRendering, AShowcaseOfEveryKind)
{
    // A 960 x 600 screenshot drawn in code: a vertical grey gradient, a top bar, three cards and
    // one wide panel.
    QImage screenshot(960, 600, QImage::Format_RGB32);
    {
        QPainter painter(&screenshot);
        QLinearGradient sky(0, 0, 0, 600);
        sky.setColorAt(0, QColor(245, 247, 250));
        sky.setColorAt(1, QColor(222, 228, 236));
        painter.fillRect(screenshot.rect(), sky);
        painter.fillRect(QRect(0, 0, 960, 44), QColor(236, 238, 242));
        for (int index = 0; index < 3; ++index)
            painter.fillRect(QRect(40 + index * 300, 110, 260, 180), QColor(255, 255, 255));
        painter.fillRect(QRect(40, 330, 860, 220), QColor(255, 255, 255));
    }
    const QString path = context.screenshotFolder() + QStringLiteral("/Showcase.png");
    saveImage(screenshot, path);
    // makeState is used directly, unlike stateFor, so automatic background style stays on.
    const auto state = context.makeState(path);

    EditorAnnotation filled = shape(EditorTool::rectangle, {0.06, 0.2}, {0.3, 0.47}, EditorColors::systemRed(), 5);
    filled.fillEnabled = true;
    filled.fillOpacity = 0.22;
    const EditorAnnotation ellipse =
        shape(EditorTool::ellipse, {0.36, 0.19}, {0.62, 0.49}, EditorColors::systemBlue(), 5);
    const EditorAnnotation arrow = shape(EditorTool::arrow, {0.9, 0.85}, {0.72, 0.45}, EditorColors::systemOrange(), 6);
    const EditorAnnotation line = shape(EditorTool::line, {0.08, 0.62}, {0.5, 0.62}, EditorColors::systemGreen(), 4);
    EditorAnnotation pen = shape(EditorTool::pen, {}, {}, EditorColors::systemPurple(), 5);
    QList<QPointF> squiggle;
    // 41 pen points 0.01 apart across the image, following a sine wave.
    for (int step = 0; step <= 40; ++step)
        squiggle.append({0.08 + step * 0.01, 0.78 + 0.04 * std::sin(step * 0.5)});
    pen.points = squiggle;
    EditorAnnotation text = shape(EditorTool::text, {0.55, 0.6}, {0.9, 0.6}, Qt::black, 28);
    text.text = QStringLiteral("Ship it on Friday\nafter the review");
    EditorTextStyle style;
    style.isBold = true;
    text.textStyle = style;
    state->setAnnotations({filled, ellipse, arrow, line, pen, text});

    // Each look is saved for viewing; the saved renders are not compared with anything.
    saveRender(*state->renderedImage(), QStringLiteral("render-annotations-plain"));
    state->setBackgroundEnabled(true);
    saveRender(*state->renderedImage(), QStringLiteral("render-annotations-background"));
    state->setSelectedBackgroundPresetID(9);
    saveRender(*state->renderedImage(), QStringLiteral("render-annotations-background-dark"));
    // Automatic style takes the padding from the shorter side of 600: 0.065 x 600 = 39.
    EXPECT_EQ(state->canvasPadding(), 39);
}
