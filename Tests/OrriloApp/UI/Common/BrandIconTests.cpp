/*
 * Checks the brand mark by its numbers and pixels: where the corner brackets fall in the square
 * they are offered, the app icon's proportions and the floors they keep when small, the menu bar
 * image's size, template flag and badge, and that each catalogue symbol draws something. One test
 * paints the mark, the app icon and both menu bar images on a light and a dark sheet and writes
 * them through RenderOutput for people to look at. It asserts only that each file was written.
 */
#include "UI/Common/BrandCaptureAppIcon.h"
#include "UI/Common/BrandCaptureCornersShape.h"
#include "UI/Common/BrandCaptureIcon.h"
#include "UI/Common/BrandCaptureIconFactory.h"
#include "UI/Common/SymbolImage.h"

#include "RenderOutput.h"

#include <QPainter>
#include <gtest/gtest.h>

// The square takes the shorter side, 40, so it spans x 30 to 70. 7.2 and 5.6 are 0.18 and 0.14 of
// that side.
TEST(BrandIcon, CornerBracketsSitInTheCentredSquare)
{
    // Offered 100 by 40: a 40-point mark centred horizontally, corners 7.2 in, arms 5.6 long.
    const QPainterPath path = BrandCaptureCornersShape::path(QRectF(0, 0, 100, 40));
    // Twelve elements are four brackets of three points each: arm, corner, arm. The indices read
    // here take the bottom-left bracket first and the top-right one last.
    ASSERT_EQ(path.elementCount(), 12);
    const QPointF bottomLeftArm = path.elementAt(0);
    const QPointF bottomLeftCorner = path.elementAt(1);
    const QPointF topRightCorner = path.elementAt(10);
    EXPECT_DOUBLE_EQ(bottomLeftCorner.x(), 30 + 7.2);
    EXPECT_DOUBLE_EQ(bottomLeftCorner.y(), 40 - 7.2);
    EXPECT_DOUBLE_EQ(bottomLeftArm.x() - bottomLeftCorner.x(), 5.6);
    EXPECT_DOUBLE_EQ(topRightCorner.x(), 70 - 7.2);
    EXPECT_DOUBLE_EQ(topRightCorner.y(), 7.2);
    // 10.08 is 0.42 of 24.
    EXPECT_DOUBLE_EQ(BrandCaptureIcon::glyphPixelSize(24), 10.08);
}

TEST(BrandIcon, AppIconProportionsHaveTheirFloors)
{
    // If the widths at 200 were scaled down to 40, they would be 0.32 and 1.6. The expected 1.0
    // and 2.1 are the floors. The radius and padding still scale: they are 0.24 and 0.12 of 40.
    const auto small = BrandCaptureAppIcon::geometry(40);
    EXPECT_DOUBLE_EQ(small.cornerRadius, 9.6);
    EXPECT_DOUBLE_EQ(small.outlineWidth, 1.0);
    EXPECT_DOUBLE_EQ(small.markLineWidth, 2.1);
    EXPECT_DOUBLE_EQ(small.markPadding, 4.8);
    const auto large = BrandCaptureAppIcon::geometry(200);
    EXPECT_DOUBLE_EQ(large.outlineWidth, 1.6);
    EXPECT_DOUBLE_EQ(large.markLineWidth, 8.0);
}

TEST(BrandIcon, MenuBarImageSizesAndTemplateFlag)
{
    struct Case
    {
        qreal pointSize;
        bool badge;
        QSizeF size;
        bool isTemplate;
        qreal badgeDiameter;
    };
    // A badge widens the image, from 13 to 16 at 13 points and from 20 to 24 at 20, and it turns
    // the template flag off.
    const Case cases[] = {
        {13, false, QSizeF(13, 13), true, 8},
        {13, true, QSizeF(16, 13), false, 8},
        {20, true, QSizeF(24, 20), false, 10.4},
    };
    for (const Case& testCase : cases) {
        // Adding 1000 to the badged case lets the trace tell the two 13-point cases apart.
        SCOPED_TRACE(testCase.pointSize + (testCase.badge ? 1000 : 0));
        const auto image = BrandCaptureIconFactory::menuBarStatusImage(testCase.pointSize, testCase.badge, 2);
        EXPECT_EQ(image.image.deviceIndependentSize(), testCase.size);
        EXPECT_EQ(image.isTemplate, testCase.isTemplate);
        const QRectF badge =
            BrandCaptureIconFactory::badgeRect(QRectF(QPointF(0, 0), testCase.size), testCase.pointSize);
        EXPECT_DOUBLE_EQ(badge.width(), testCase.badgeDiameter);
        EXPECT_DOUBLE_EQ(badge.right(), testCase.size.width());
        EXPECT_DOUBLE_EQ(badge.top(), 0);
    }
    EXPECT_DOUBLE_EQ(BrandCaptureIconFactory::markRect(13).left(), 0.78);
    // 0.78 is 0.06 of 13 and 11.44 is 0.88 of it, which leaves 0.78 on each side. The width is
    // compared with a tolerance because the arithmetic is not exact in floating point.
    EXPECT_NEAR(BrandCaptureIconFactory::markRect(13).width(), 11.44, 1e-9);
    EXPECT_DOUBLE_EQ(BrandCaptureIconFactory::markLineWidth(13), 1.4);

    // The template is a mask: everything drawn is black; the badge brings its orange.
    const QImage plain = BrandCaptureIconFactory::menuBarStatusImage(13, false, 4).image;
    const QImage badged = BrandCaptureIconFactory::menuBarStatusImage(13, true, 4).image;
    bool onlyBlack = true, anyInk = false;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            anyInk = anyInk || pixel.alpha() > 0;
            // A pixel passes if it is fully transparent or has neither red nor green. anyInk makes
            // sure the mask is not simply empty.
            onlyBlack = onlyBlack && (pixel.alpha() == 0 || (pixel.red() == 0 && pixel.green() == 0));
        }
    EXPECT_TRUE(anyInk);
    EXPECT_TRUE(onlyBlack);
    // At scale 4 this samples the point (14.2, 2.2). The 8-point disc spans x 8 to 16 and y 0 to
    // 8, so the point is inside it, about 2.8 from its centre (12, 4).
    const QColor disc = badged.pixelColor(int((16 - 4 + 2.2) * 4), int(2.2 * 4));
    EXPECT_GT(disc.red(), 200);
    EXPECT_LT(disc.blue(), 120);
}

TEST(BrandIcon, RendersTheMarkInItsThreeFormsLightAndDark)
{
    for (const bool dark : {false, true}) {
        const QColor foreground = dark ? QColor(245, 245, 247) : QColor(24, 24, 26);
        const QColor tile = dark ? QColor(44, 44, 48) : QColor(255, 255, 255);
        QImage sheet(QSize(420, 150) * 2, QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(2);
        sheet.fill(dark ? QColor(28, 28, 30) : QColor(236, 238, 242));
        QPainter painter(&sheet);
        BrandCaptureIcon::paint(painter, QRectF(16, 35, 80, 80), foreground, 3);
        BrandCaptureAppIcon::paint(painter, QRectF(116, 25, 100, 100), tile, foreground);
        for (const bool badge : {false, true}) {
            const auto status = BrandCaptureIconFactory::menuBarStatusImage(13, badge, 6);
            QImage image = status.image;
            // SourceIn keeps the black mask's alpha and takes the foreground as its colour.
            if (status.isTemplate) {
                QPainter tint(&image);
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(image.rect(), foreground);
            }
            // The menu bar images are drawn four times larger and centred on the sheet's middle
            // height, 75.
            const QSizeF size = image.deviceIndependentSize() * 4;
            painter.drawImage(QRectF(QPointF(badge ? 330 : 240, 75 - size.height() / 2), size), image);
        }
        painter.end();
        EXPECT_TRUE(
            RenderOutput::save(sheet, dark ? QStringLiteral("brand-mark-dark") : QStringLiteral("brand-mark-light")));
    }
}

TEST(SymbolImage, DrawsEveryCatalogueSymbolAndNothingForUnknownNames)
{
    for (const QString& name : SymbolImage::names()) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = SymbolImage::pixmap(name, 24, Qt::black).toImage();
        bool anyInk = false;
        // Each symbol must put at least one non-transparent pixel into its pixmap. The loops stop
        // at the first one found.
        for (int y = 0; y < image.height() && !anyInk; ++y)
            for (int x = 0; x < image.width() && !anyInk; ++x)
                anyInk = image.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(anyInk);
    }
    EXPECT_TRUE(SymbolImage::has(QStringLiteral("gearshape")));
    EXPECT_FALSE(SymbolImage::has(QStringLiteral("no.such.symbol")));
    const QImage none = SymbolImage::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::black).toImage();
    EXPECT_EQ(none.pixelColor(24, 24).alpha(), 0);
}
