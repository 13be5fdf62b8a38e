/*
 * Checks the tray icon that TrayIconImage::render makes from the menu bar mark. At 16, 22 and 24
 * pixels, every pixel where the mark's strokes lie must reach a contrast of 3 against a light and
 * a dark panel, and on the unbadged mark no bracket and no glyph may vanish. A second test gives
 * the template a foreground colour and requires every clearly drawn pixel to match it. The helpers
 * find stroke pixels by fitting the source mark the same way, composite onto an opaque panel and
 * compare colours by relative luminance. Each composite is saved enlarged.
 */
#include "OrriloPlatform/Windows/TrayIconImage.h"
#include "RenderOutput.h"
#include "UI/Common/BrandCaptureIconFactory.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor lightPanel(0xDC, 0xDA, 0xD5);
const QColor darkPanel(0x20, 0x20, 0x20);

// Relative luminance as WCAG defines it. Each channel is made linear, dividing by 12.92 at or
// below 0.03928 and using a 2.4 power above, then the channels are weighted. White gives 1, black
// 0.
double luminance(const QColor& color)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The result is the same in either order and runs from 1 for equal colours to 21 for black on
// white (1.05 / 0.05).
double contrast(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QImage onPanel(const QImage& icon, const QColor& panel)
{
    // RGB32 has no alpha, so each pixel is the icon blended over the panel.
    QImage composite(icon.size(), QImage::Format_RGB32);
    composite.fill(panel);
    QPainter(&composite).drawImage(0, 0, icon);
    return composite;
}

// Where the mark's strokes are at this size: the mark scaled into the square but for a one-pixel
// margin, every pixel it covers at least half.
QList<QPoint> strokePixels(const QImage& mark, int side, const QRectF& leaveOut)
{
    QImage scaled = mark.convertToFormat(QImage::Format_ARGB32);
    scaled.setDevicePixelRatio(1);
    // Fitting into side - 2 leaves the one-pixel margin. At 16 pixels, the unbadged mark at scale
    // 8 (104 pixels square) becomes 14 square with offset (1, 1).
    scaled = scaled.scaled(side - 2, side - 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPoint offset((side - scaled.width()) / 2, (side - scaled.height()) / 2);
    QList<QPoint> pixels;
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            if (qAlpha(scaled.pixel(x, y)) >= 128 && !leaveOut.contains(QPointF(QPoint(x, y) + offset)))
                pixels.append(QPoint(x, y) + offset);
    return pixels;
}

// Where the badge lies on an icon of this size, a pixel wider all round.
QRectF badgeOnIcon(int side)
{
    const QSizeF image = BrandCaptureIconFactory::imageSize(13, true);
    // Same fit as strokePixels, in points. At 16 pixels the badged 16 by 13 image scales by 0.875
    // with offset (1, 2.3125), so its disc at x 8 to 16 lands at x 8 to 15 and y 2.3 to 9.3. The
    // extra pixel covers rounding.
    const qreal scale = (side - 2) / std::max(image.width(), image.height());
    const QPointF offset((side - image.width() * scale) / 2, (side - image.height() * scale) / 2);
    const QRectF disc = BrandCaptureIconFactory::badgeRect(QRectF(QPointF(), image), 13);
    return QRectF(offset + disc.topLeft() * scale, disc.size() * scale).adjusted(-1, -1, 1, 1);
}

bool seenAround(const QImage& composite, QPoint pixel, const QColor& panel)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint point = pixel + QPoint(dx, dy);
            if (composite.rect().contains(point) && contrast(composite.pixelColor(point), panel) >= 3)
                return true;
        }
    return false;
}

// Which part of the mark a pixel belongs to: the four corner brackets and the glyph in the middle.
int part(QPoint pixel, int side)
{
    // Integer thirds: at 16 pixels the columns are 0–5, 6–10 and 11–15. The middle cell gives 4.
    // The corner cells give 0 to 3, left to right and top to bottom. Edge-middle cells give -1.
    const int column = pixel.x() * 3 / side;
    const int row = pixel.y() * 3 / side;
    if (column == 1 && row == 1)
        return 4;
    if (column != 1 && row != 1)
        return (row / 2) * 2 + column / 2;
    return -1;
}

QImage magnified(const QImage& image)
{
    return image.scaled(image.size() * 8, Qt::KeepAspectRatio, Qt::FastTransformation);
}

} // namespace

TEST(TrayIcon, EveryStrokeOfTheMarkReadsOnLightAndDarkPanelsAtTraySizes)
{
    for (const bool badge : {false, true}) {
        const auto mark = BrandCaptureIconFactory::menuBarStatusImage(13, badge, 8);
        for (const int side : {16, 22, 24}) {
            const QImage icon = TrayIconImage::render(mark.image, mark.isTemplate, side);
            ASSERT_EQ(icon.size(), QSize(side, side));
            // The badge keeps its own colours: only the mark's strokes are asked to read.
            const QList<QPoint> strokes = strokePixels(mark.image, side, badge ? badgeOnIcon(side) : QRectF());
            for (const QColor& panel : {lightPanel, darkPanel}) {
                SCOPED_TRACE(QStringLiteral("%1 px on %2%3")
                                 .arg(side)
                                 .arg(panel.name(), badge ? QStringLiteral(", badged") : QString())
                                 .toStdString());
                const QImage composite = onPanel(icon, panel);
                int parts[5] = {0, 0, 0, 0, 0};
                int unseen = 0;
                for (const QPoint& pixel : strokes) {
                    // On a light panel the dark stroke itself reads; on a dark one its light edge does.
                    const bool seen = panel == lightPanel ? contrast(composite.pixelColor(pixel), panel) >= 3
                                                          : seenAround(composite, pixel, panel);
                    if (!seen)
                        ++unseen;
                    if (const int index = part(pixel, side); index >= 0)
                        ++parts[index];
                }
                EXPECT_EQ(unseen, 0) << "of " << strokes.size();
                // The badge area, left out of the strokes, reaches over the top-right third, so
                // parts are counted only without a badge.
                if (!badge)
                    for (const int count : parts)
                        EXPECT_GE(count, 2) << "a bracket or the glyph has vanished";
                RenderOutput::save(magnified(composite),
                                   QStringLiteral("tray-icon-%1px%2-on-%3")
                                       .arg(side)
                                       .arg(badge ? QStringLiteral("-badged") : QString())
                                       .arg(panel == lightPanel ? QStringLiteral("light") : QStringLiteral("dark")));
            }
        }
    }
}

TEST(TrayIcon, ATemplateTakesTheTraysForegroundColourAndNoEdge)
{
    const auto mark = BrandCaptureIconFactory::menuBarStatusImage(13, false, 8);
    for (const auto& [foreground, panel] :
         {std::pair{QColor(250, 250, 250), darkPanel}, std::pair{QColor(20, 20, 80), lightPanel}}) {
        const QImage icon = TrayIconImage::render(mark.image, true, 22, foreground);
        int drawn = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                // Faint edge pixels are skipped. Each remaining pixel must be within 12 of the
                // foreground, summed over the three channels, so the template gets no contrasting
                // edge. More than 40 such pixels must be drawn.
                if (pixel.alpha() < 64)
                    continue;
                ++drawn;
                EXPECT_LE(std::abs(pixel.red() - foreground.red()) + std::abs(pixel.green() - foreground.green())
                              + std::abs(pixel.blue() - foreground.blue()),
                          12)
                    << x << "," << y;
            }
        EXPECT_GT(drawn, 40);
        RenderOutput::save(magnified(onPanel(icon, panel)),
                           QStringLiteral("tray-icon-22px-tinted-on-%1").arg(panel == lightPanel ? "light" : "dark"));
    }
}
