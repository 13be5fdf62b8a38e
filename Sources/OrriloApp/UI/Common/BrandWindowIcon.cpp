/*
 * Builds the window icon by painting the app-icon tile, white on a near-black tile, at six square
 * sizes into one QIcon.
 */
#include "UI/Common/BrandWindowIcon.h"

#include "UI/Common/BrandCaptureAppIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace BrandWindowIcon {

QColor tileColor() { return QColor::fromRgbF(0.03f, 0.03f, 0.04f); }

QIcon icon()
{
    // A function-local static renders the images on the first call only; later calls return the
    // same icon.
    static const QIcon drawn = [] {
        QIcon result;
        for (const int side : {16, 24, 32, 48, 64, 128}) {
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            BrandCaptureAppIcon::paint(painter, QRectF(0, 0, side, side), tileColor(), Qt::white);
            // Ended before conversion, so the pixmap is made from the finished image.
            painter.end();
            result.addPixmap(QPixmap::fromImage(image));
        }
        return result;
    }();
    return drawn;
}

} // namespace BrandWindowIcon
