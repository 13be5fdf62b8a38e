#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QWidget>

// Pictures of the views for people to look at, written into the build folder's "renders".
namespace RenderOutput {

inline QString path(const QString& name)
{
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    return QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral(".png");
}

inline bool save(const QImage& image, const QString& name) { return image.save(path(name)); }

// The widget's window as it is on screen, at twice its size.
inline QImage grab(QWidget* widget)
{
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The image over a plain backdrop of the appearance, as a desktop would show it.
inline QImage onBackdrop(const QImage& image, bool dark, int margin = 24)
{
    const QSize size = image.deviceIndependentSize().toSize() + QSize(2 * margin, 2 * margin);
    QImage backdrop(size * 2, QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(2);
    backdrop.fill(dark ? QColor(30, 32, 38) : QColor(214, 220, 230));
    QPainter painter(&backdrop);
    painter.drawImage(QPointF(margin, margin), image);
    return backdrop;
}

inline QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 42));
    palette.setColor(QPalette::WindowText, QColor(240, 240, 240));
    return palette;
}

// Switches the application palette to dark for one scope.
class DarkAppearance
{
public:
    explicit DarkAppearance(bool dark) : m_saved(QApplication::palette()), m_active(dark)
    {
        if (dark)
            QApplication::setPalette(darkPalette());
    }
    ~DarkAppearance()
    {
        if (m_active)
            QApplication::setPalette(m_saved);
    }

private:
    QPalette m_saved;
    bool m_active;
};

} // namespace RenderOutput
