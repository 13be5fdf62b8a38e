#pragma once

#include <QImage>
#include <QString>

class QWidget;

// Pictures of views for people to look at, written into the build folder's renders/onboarding.
namespace RenderFolder {

// The widget as a window on a plain desktop backdrop, light or dark, with the soft shadow a
// compositing desktop gives a window; at `scale` device pixels per point.
QImage onDesktop(QWidget& widget, bool dark, qreal scale = 1);
// Writes the image as <name>.png; returns the file's path, empty when it could not be written.
QString save(const QImage& image, const QString& name);

// Switches the application to a dark or a light palette while it exists, as a desktop's colour
// scheme would.
class ColorScheme
{
public:
    explicit ColorScheme(bool dark);
    ~ColorScheme();

private:
    QPalette* m_previous;
};

} // namespace RenderFolder
