/*
 * Paints a soft drop shadow of a path. paint rasterises the offset shape into an alpha mask on a
 * grid coarsened by the blur's deviation. It blurs that mask with three box passes per axis, which
 * together approximate a Gaussian, then tints it with the colour and its opacity. Finally it draws
 * the mask scaled back up, with the caller's covered rectangle clipped out. The blur helpers work
 * on a plain row-major byte buffer of width times height.
 */
#include "Editor/Rendering/ShadowPainter.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ShadowPainter {

namespace {

// Widths of three box filters whose succession approximates a Gaussian of deviation `sigma`.
std::array<int, 3> boxRadiiForGaussian(double sigma)
{
    // The ideal width w meets sigma squared = passes * (w squared - 1) / 12. It is split into odd
    // widths lower and lower + 2, with lowerCount passes of lower. For sigma 4, w is about 8.06,
    // lower is 7, idealCount is 1.5, rounded to 2, and the radii are 3, 3 and 4.
    constexpr int passes = 3;
    const double idealWidth = std::sqrt(12 * sigma * sigma / passes + 1);
    // An even floor is stepped down to the odd width below it, since a box of radius r spans the
    // odd width 2r + 1.
    int lower = int(std::floor(idealWidth));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double idealCount =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4);
    const int lowerCount = int(std::round(idealCount));
    std::array<int, 3> radii{};
    for (int pass = 0; pass < passes; ++pass)
        radii[size_t(pass)] = ((pass < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along rows: each value becomes the mean of its 2r+1 neighbours (zero outside).
void blurRows(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int width, int height, int radius)
{
    const int window = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in.data() + size_t(y) * size_t(width);
        uint8_t* target = out.data() + size_t(y) * size_t(width);
        int sum = 0;
        // The sum is primed with the first radius values. Each step adds the value entering at x +
        // radius and drops the one leaving at x - radius - 1.
        for (int x = 0; x < std::min(radius, width); ++x)
            sum += row[x];
        for (int x = 0; x < width; ++x) {
            if (x + radius < width)
                sum += row[x + radius];
            if (x - radius - 1 >= 0)
                sum -= row[x - radius - 1];
            // Adding half the window rounds to nearest: a sum of 11 over a window of 3 gives (11 +
            // 1) / 3 = 4, where plain division would give 3.
            target[x] = uint8_t((sum + window / 2) / window);
        }
    }
}

// The same along columns, walking the rows in memory order.
void blurColumns(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int width, int height, int radius)
{
    const int window = 2 * radius + 1;
    // One running sum per column lets the buffer be read a whole row at a time instead of down
    // each column.
    std::vector<int> sums(size_t(width), 0);
    auto row = [&](int y) { return in.data() + size_t(y) * size_t(width); };
    for (int y = 0; y < std::min(radius, height); ++y)
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += row(y)[x];
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) {
            const uint8_t* entering = row(y + radius);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += entering[x];
        }
        if (y - radius - 1 >= 0) {
            const uint8_t* leaving = row(y - radius - 1);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= leaving[x];
        }
        uint8_t* target = out.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            target[x] = uint8_t((sums[size_t(x)] + window / 2) / window);
    }
}

void gaussianBlur(std::vector<uint8_t>& alpha, int width, int height, double sigma)
{
    // Deviations of 0.2 grid cells or less, and NaN, leave the mask unblurred.
    if (!(sigma > 0.2))
        return;
    std::vector<uint8_t> scratch(alpha.size());
    for (const int radius : boxRadiiForGaussian(sigma)) {
        // A radius of 0 would be a one-cell box that changes nothing.
        if (radius < 1)
            continue;
        // Each pass goes along rows into scratch and along columns back into alpha, so the result
        // always ends in alpha.
        blurRows(alpha, scratch, width, height, radius);
        blurColumns(scratch, alpha, width, height, radius);
    }
}

// Logical rectangle with whole-number edges inside `rect`.
QRect inwardAligned(const QRectF& rect)
{
    const int left = int(std::ceil(rect.left()));
    const int top = int(std::ceil(rect.top()));
    const int right = int(std::floor(rect.right()));
    const int bottom = int(std::floor(rect.bottom()));
    // Edges are rounded inwards so the result never reaches outside rect; a rect with no whole
    // unit inside gives an empty QRect.
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

} // namespace

void paint(QPainter& painter, const QPainterPath& shape, const QColor& color, double blurRadius, const QPointF& offset,
           double devicePixelRatio, const QRectF& covered)
{
    // The blur radius is taken as two deviations, and spread reaches three deviations plus one
    // point so the blurred tail fits inside bounds. A radius of 20 gives sigma 10 and a 31-point
    // margin.
    const double sigma = std::max(blurRadius, 0.0) / 2;
    const double spread = std::ceil(3 * sigma) + 1;
    const QRectF bounds = shape.boundingRect().translated(offset).adjusted(-spread, -spread, spread, spread);
    if (bounds.isEmpty() || !(devicePixelRatio > 0))
        return;

    // A shadow is smooth: a wide blur is computed on a grid about as coarse as its deviation and
    // drawn scaled up.
    const double sigmaInPixels = sigma * devicePixelRatio;
    // For example, sigma 10 at density 2 is 20 pixels, so one mask cell covers 20 pixels,
    // maskScale is 0.1 cells per point, and the blur runs with sigma 1 cell.
    const double coarseness = std::max(1.0, std::floor(sigmaInPixels));
    const double maskScale = devicePixelRatio / coarseness;
    const QSize maskSize(std::max(1, int(std::ceil(bounds.width() * maskScale))),
                         std::max(1, int(std::ceil(bounds.height() * maskScale))));

    QImage mask(maskSize, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.scale(maskScale, maskScale);
        // Translating by offset minus the corner of bounds puts the shifted shape's bounds at the
        // mask's origin, in points scaled to cells.
        maskPainter.translate(offset - bounds.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }

    const int width = maskSize.width();
    const int height = maskSize.height();
    std::vector<uint8_t> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // The shape was filled in black, so each pixel's alpha is its coverage.
        const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = uint8_t(qAlpha(line[x]));
    }
    // The deviation is passed in mask cells, not points.
    gaussianBlur(alpha, width, height, sigma * maskScale);

    const QRgb base = color.rgb();
    const double opacity = color.alphaF();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each blurred coverage is scaled by the colour's alpha. The colour's RGB is then
            // added and premultiplied to match the mask's format.
            const int a = int(std::lround(alpha[size_t(y) * size_t(width) + size_t(x)] * opacity));
            line[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), a));
        }
    }

    painter.save();
    // Only whole units inside covered are cut out, so the clip never removes shadow outside it.
    const QRect keep = inwardAligned(covered);
    if (!keep.isEmpty())
        painter.setClipRegion(QRegion(bounds.toAlignedRect()).subtracted(QRegion(keep)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The destination is the mask's size in points, which is at least bounds' size because of the
    // ceilings; smooth scaling hides the coarse grid.
    painter.drawImage(QRectF(bounds.topLeft(), QSizeF(maskSize) / maskScale), mask);
    painter.restore();
}

} // namespace ShadowPainter
