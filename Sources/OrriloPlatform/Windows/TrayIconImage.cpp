#include "OrriloPlatform/Windows/TrayIconImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor darkMark(28, 28, 30);
const QColor lightEdge(246, 246, 246);
const QColor lightMark(242, 242, 242);

// Relative luminance as the WCAG contrast ratio counts it.
double luminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Thin strokes scaled down to a few pixels cover no pixel fully and fade: their coverage is raised
// so that they keep their colour.
constexpr float coverageGain = 1.6f;

// The image scaled to fit a square of `box` pixels, centred in a transparent square of `side`.
QImage placed(const QImage& image, int side, int box)
{
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    scaled.setDevicePixelRatio(1);
    scaled = scaled.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
    return canvas;
}

QImage coverage(const QImage& image)
{
    QImage alpha(image.size(), QImage::Format_Alpha8);
    for (int y = 0; y < image.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* target = alpha.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            target[x] = uchar(std::min(255.0f, qAlpha(source[x]) * coverageGain));
    }
    return alpha;
}

// Every pixel takes the highest coverage of its 3 by 3 neighbourhood: the mark grown by one pixel.
QImage grownByOnePixel(const QImage& alpha)
{
    QImage grown(alpha.size(), QImage::Format_Alpha8);
    for (int y = 0; y < alpha.height(); ++y) {
        uchar* target = grown.scanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            uchar highest = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < alpha.width() && sy < alpha.height())
                        highest = std::max(highest, alpha.constScanLine(sy)[sx]);
                }
            target[x] = highest;
        }
    }
    return grown;
}

QImage filled(const QImage& alpha, const QColor& color)
{
    QImage image(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, alpha);
    return image;
}

} // namespace

namespace TrayIconImage {

QImage render(const QImage& image, bool isTemplate, int side, const std::optional<QColor>& foreground)
{
    if (image.isNull() || side <= 2)
        return {};
    const QImage mark = placed(image, side, side - 2);
    const QImage markCoverage = coverage(mark);
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    if (isTemplate && foreground) {
        // The tray's own colour already reads on its panel, as its other icons do.
        painter.drawImage(0, 0, filled(markCoverage, *foreground));
        return icon;
    }
    painter.drawImage(0, 0, filled(grownByOnePixel(markCoverage), lightEdge));
    if (isTemplate) {
        painter.drawImage(0, 0, filled(markCoverage, darkMark));
    } else {
        painter.drawImage(0, 0, mark);
    }
    return icon;
}

} // namespace TrayIconImage

namespace TrayIconImage {

std::optional<QColor> foregroundOn(bool darkPanel) { return darkPanel ? std::optional(lightMark) : std::nullopt; }

bool isDarkPanel(const QColor& panel) { return contrast(lightMark, panel) > contrast(darkMark, panel); }

} // namespace TrayIconImage
