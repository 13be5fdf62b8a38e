#include "TextViewsFixture.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws the screenshot into the image rectangle, as the canvas does.
class StandInCanvas : public QWidget
{
public:
    // Keeps its own QImage, implicitly shared with the caller's. Auto-filling with the Window role
    // paints the whole widget in the palette's window colour before paintEvent, so the margins
    // around the image rectangle follow the current appearance.
    StandInCanvas(const QImage& image, QRectF imageRect) : m_image(image), m_imageRect(imageRect)
    {
        setObjectName(QStringLiteral("StandInCanvas"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_imageRect, m_image);
    }

private:
    QImage m_image;
    QRectF m_imageRect;
};

} // namespace

QImage sampleScreenshot(QSize size)
{
    // The gradient fill below covers every pixel, so the uninitialised contents of a new RGB32
    // image never show.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient desktop(0, 0, size.width(), size.height());
    desktop.setColorAt(0, QColor(88, 118, 168));
    desktop.setColorAt(1, QColor(150, 110, 160));
    painter.fillRect(image.rect(), desktop);
    // The window is inset 8% from the left and 10% from the top and spans 84% by 80%; for 1440 x
    // 900 that is 1209.6 x 720 at (115.2, 90).
    const QRectF window(size.width() * 0.08, size.height() * 0.1, size.width() * 0.84, size.height() * 0.8);
    QPainterPath frame;
    frame.addRoundedRect(window, 12, 12);
    painter.fillPath(frame, QColor(248, 248, 250));
    // The strip starts 12 below the top, the corner radius, so the rounded top corners stay; it is
    // 40 tall, so the sidebar and rows start at top + 52.
    painter.fillRect(QRectF(window.left(), window.top() + 12, window.width(), 40), QColor(232, 232, 236));
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(window.left() + 24 + i * 22, window.top() + 26), 7, 7);
    }
    painter.fillRect(QRectF(window.left(), window.top() + 52, window.width() * 0.22, window.height() - 52),
                     QColor(238, 238, 242));
    for (int row = 0; row < 9; ++row) {
        const double y = window.top() + 90 + row * 58;
        // At 900 pixels high the bottom is 810 and row 8 sits at y = 644, so all nine rows fit;
        // smaller images get fewer rows.
        if (y + 30 > window.bottom())
            break;
        // Rows start at 27% of the window width, right of the 22% sidebar, and their widths cycle
        // through 35%, 47% and 59%.
        painter.fillRect(
            QRectF(window.left() + window.width() * 0.27, y, window.width() * (0.35 + (row % 3) * 0.12), 14),
            QColor(200, 202, 210));
        painter.fillRect(QRectF(window.left() + window.width() * 0.27, y + 22, window.width() * 0.5, 10),
                         QColor(222, 224, 230));
    }
    return image;
}

QPalette appearancePalette(bool dark)
{
    QPalette palette;
    if (!dark) {
        palette.setColor(QPalette::Window, QColor(236, 236, 236));
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 217));
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::AlternateBase, QColor(244, 244, 244));
        palette.setColor(QPalette::Text, QColor(0, 0, 0, 217));
        palette.setColor(QPalette::Button, QColor(255, 255, 255));
        palette.setColor(QPalette::ButtonText, QColor(0, 0, 0, 217));
        palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 64));
    } else {
        palette.setColor(QPalette::Window, QColor(40, 40, 42));
        palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 217));
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::AlternateBase, QColor(46, 46, 48));
        palette.setColor(QPalette::Text, QColor(255, 255, 255, 217));
        palette.setColor(QPalette::Button, QColor(64, 64, 66));
        palette.setColor(QPalette::ButtonText, QColor(255, 255, 255, 217));
        palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 64));
    }
    palette.setColor(QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, dark ? QColor(80, 80, 82) : Qt::white);
    palette.setColor(QPalette::Mid, dark ? QColor(70, 70, 72) : QColor(190, 190, 190));
    palette.setColor(QPalette::Dark, dark ? QColor(20, 20, 20) : QColor(160, 160, 160));
    return palette;
}

// Copies the current application palette before replacing it so the destructor can put it back;
// nested instances restore in reverse order as their scopes end.
AppearancePalette::AppearancePalette(bool dark) : m_saved(QApplication::palette())
{
    QApplication::setPalette(appearancePalette(dark));
}

AppearancePalette::~AppearancePalette() { QApplication::setPalette(m_saved); }

// context is declared first, so it exists before its folder and makeState are used. The canvas
// gets a second drawing of the same size, made by the same steps as the saved file. state must be
// set before imageRect() runs, since imageRect() dereferences it.
TextViewsFixture::TextViewsFixture(QSize screenshotPixels)
{
    screenshotPath =
        saveImage(sampleScreenshot(screenshotPixels), context.screenshotFolder() + QStringLiteral("/Shot.png"));
    state = context.makeState(screenshotPath);
    canvas = std::make_unique<StandInCanvas>(sampleScreenshot(screenshotPixels), imageRect());
    canvas->resize(900, 600);
    canvas->show();
    settle();
}

QRectF TextViewsFixture::imageRect() const
{
    // The screenshot fitted into the canvas with a margin, centred.
    const QSizeF image = state->imagePointSize().value_or(QSizeF(1440, 900));
    const QRectF area(20, 20, 860, 560);
    // With no point size from the state, 1440 x 900 is assumed: the scale is the smaller of
    // 860/1440 ≈ 0.597 and 560/900 ≈ 0.622, giving 860 x 537.5, which centred on (450, 300) starts
    // at (20, 31.25). The canvas keeps the rectangle it got in the constructor.
    const double scale = std::min(area.width() / image.width(), area.height() / image.height());
    const QSizeF shown = image * scale;
    return QRectF(area.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void TextViewsFixture::settle()
{
    // Three rounds of processEvents with no waiting, so timers not yet due stay pending.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

QImage TextViewsFixture::grabCanvas() const { return canvas->grab().toImage(); }
