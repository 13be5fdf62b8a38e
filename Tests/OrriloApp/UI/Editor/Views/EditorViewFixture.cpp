/*
 * Builds the test fixture for one editor window. A made-up desktop screenshot is saved into the
 * test context's screenshot folder, and an editor window is opened on that file at its content
 * size and shown. The root, canvas and toolbar views are reached through that window. settle and
 * grab let tests wait out queued updates and render the window to an image at a chosen scale.
 * DarkAppearance swaps in a dark application palette and puts the saved one back on destruction,
 * only if it swapped it.
 */
#include "EditorViewFixture.h"

#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorRootView.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

QImage sampleScreenshot()
{
    // Everything is drawn in pixels of the 1440 x 900 image: a flat blue ground, one rounded light
    // window, a title strip, three coloured circles, a sidebar of grey lines and four coloured
    // bars.
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor(58, 110, 165));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect window(160, 110, 1120, 680);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 252));
    painter.drawRoundedRect(window, 14, 14);
    painter.setBrush(QColor(232, 232, 236));
    // The title strip uses the same 14-pixel rounding over the window's top 56 pixels, so its
    // lower corners are rounded as well.
    painter.drawRoundedRect(QRect(window.left(), window.top(), window.width(), 56), 14, 14);
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.drawEllipse(QPoint(window.left() + 30 + i * 26, window.top() + 28), 8, 8);
    }
    painter.setBrush(QColor(236, 240, 246));
    painter.drawRect(QRect(window.left(), window.top() + 56, 260, window.height() - 56));
    painter.setBrush(QColor(200, 204, 212));
    for (int i = 0; i < 8; ++i)
        painter.drawRoundedRect(QRect(window.left() + 24, window.top() + 90 + i * 44, 200 - (i % 3) * 40, 14), 7, 7);
    const QColor bars[] = {QColor(90, 140, 220), QColor(240, 150, 70), QColor(110, 190, 120), QColor(200, 100, 160)};
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(bars[i]);
        painter.drawRoundedRect(
            QRect(window.left() + 330 + i * 170, window.bottom() - 80 - (i + 2) * 60, 110, (i + 2) * 60), 8, 8);
    }
    return image;
}

QPalette darkEditorPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(36, 36, 38));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(28, 28, 30));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    return palette;
}

// The palette is saved before any change so the destructor can restore it; with dark false nothing
// is set and nothing is restored.
DarkAppearance::DarkAppearance(bool dark) : m_saved(QApplication::palette()), m_active(dark)
{
    if (dark)
        QApplication::setPalette(darkEditorPalette());
}

DarkAppearance::~DarkAppearance()
{
    if (m_active)
        QApplication::setPalette(m_saved);
}

EditorViewFixture::EditorViewFixture() : EditorViewFixture(sampleScreenshot()) {}

EditorViewFixture::EditorViewFixture(const QImage& screenshot, const QString& name)
{
    // The window opens on a file path rather than an image, so the screenshot goes to disk first
    // and saveImage's result becomes that path.
    screenshotPath = saveImage(screenshot, context.screenshotFolder() + QLatin1Char('/') + name);
    openWindow(screenshotPath);
}

void EditorViewFixture::openWindow(const QString& path)
{
    // Assigning to the unique_ptr destroys any window opened before; the editor state is made by
    // the context for the given path.
    window = std::make_unique<ScreenshotEditorWindow>(context.makeState(path));
    window->resize(ScreenshotEditorWindow::contentWidth, ScreenshotEditorWindow::contentHeight);
    window->show();
    settle();
}

EditorRootView* EditorViewFixture::root() const { return window->rootView(); }

EditorCanvasView* EditorViewFixture::canvas() const { return root()->canvas(); }

EditorToolbar* EditorViewFixture::toolbar() const { return root()->toolbar(); }

QRectF EditorViewFixture::imageRectInWindow() const
{
    // imageRect is in canvas coordinates and is shifted by the canvas origin inside the window: a
    // rect at (10, 20) in a canvas whose origin is (12, 56) comes out at (22, 76).
    return canvas()->canvasGeometry().imageRect.translated(canvas()->mapTo(window.get(), QPoint(0, 0)));
}

QPointF EditorViewFixture::windowPoint(const QPointF& normalized) const
{
    const QRectF r = imageRectInWindow();
    // (0, 0) maps to the image's top-left, (1, 1) to its bottom-right and (0.5, 0.5) to its
    // centre, whatever the canvas's zoom.
    return QPointF(r.left() + normalized.x() * r.width(), r.top() + normalized.y() * r.height());
}

void EditorViewFixture::settle() const
{
    // Changes are announced on the next turn of the event loop; layouts settle on the one after.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

QImage EditorViewFixture::grab(double scale) const
{
    settle();
    // The buffer is the window size times scale in device pixels, so a 1080 x 760 window at scale
    // 2 gives 2160 x 1520. The device pixel ratio lets render keep drawing in window points.
    QImage image((QSizeF(window->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Filling with transparent means areas the window leaves unpainted are see-through rather than
    // holding uninitialised memory.
    image.fill(Qt::transparent);
    window->render(&image);
    return image;
}

EditorAnnotation makeAnnotation(EditorTool tool, QPointF start, QPointF end, QColor color, double lineWidth)
{
    EditorAnnotation annotation;
    annotation.tool = tool;
    annotation.start = start;
    annotation.end = end;
    annotation.color = color;
    annotation.lineWidth = lineWidth;
    return annotation;
}
