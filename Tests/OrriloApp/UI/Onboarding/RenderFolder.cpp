/*
 * Renders a widget off-screen and places it, with a drop shadow, on a flat backdrop whose colour
 * follows `dark`. It also writes images as PNG files into the folder named by ORRILO_RENDER_DIR.
 * ColorScheme copies the application palette when it is built and puts it back when it is
 * destroyed, so whatever renders while one exists uses its colours.
 */
#include "RenderFolder.h"

#include "UI/Onboarding/OnboardingPainting.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace RenderFolder {

QImage onDesktop(QWidget& widget, bool dark, qreal scale)
{
    constexpr int margin = 48;
    // Sized in device pixels: a 200×100 widget at scale 2 gives 400×200. Setting the device pixel
    // ratio next lets the widget keep painting in its own point coordinates.
    QImage content((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    content.setDevicePixelRatio(scale);
    // A new QImage's contents are uninitialised, so it is cleared first; only what the widget
    // draws covers it.
    content.fill(Qt::transparent);
    widget.render(&content, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The backdrop adds `margin` points on every side, leaving room for the shadow's blur and
    // offset: 200×100 at scale 2 becomes 296×196 points, or 592×392 pixels.
    QImage image((QSizeF(widget.size() + QSize(2 * margin, 2 * margin)) * scale).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(dark ? QColor(30, 31, 34) : QColor(226, 229, 234));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor shadow(Qt::black);
    shadow.setAlphaF(dark ? 0.55 : 0.28);
    // Painted before the content and shifted 14 points down, so the content covers all of the
    // shadow except what spreads beyond its edges.
    OnboardingPainting::shadow(painter, QRectF(margin, margin, widget.width(), widget.height()), 16, shadow, 36,
                               QPointF(0, 14));
    painter.drawImage(QPoint(margin, margin), content);
    return image;
}

QString save(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(ORRILO_RENDER_DIR);
    // mkpath creates any missing parents and also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // An empty string signals failure here, just as it does when the folder could not be made.
    return image.save(path) ? path : QString();
}

// A light scheme changes nothing, so its destructor restores the same palette it found.
ColorScheme::ColorScheme(bool dark) : m_previous(new QPalette(QApplication::palette()))
{
    if (!dark)
        return;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(36, 37, 40));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(28, 29, 32));
    palette.setColor(QPalette::AlternateBase, QColor(44, 45, 48));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(48, 49, 52));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(53, 132, 228));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Roles not set above keep the values of a default-constructed QPalette.
    QApplication::setPalette(palette);
}

ColorScheme::~ColorScheme()
{
    // Restores the palette that was current at construction, so nested schemes must be destroyed
    // in the reverse order of their creation.
    QApplication::setPalette(*m_previous);
    delete m_previous;
}

} // namespace RenderFolder
