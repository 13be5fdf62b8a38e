#include "UI/Editor/Views/EditorPreviewView.h"

#include "UI/Editor/State/EditorState.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double contentMargin = 24;

} // namespace

EditorPreviewView::EditorPreviewView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setAutoFillBackground(true);
    connect(&m_state, &EditorState::changed, this, &EditorPreviewView::refresh);
    refresh();
}

QRectF EditorPreviewView::imageRect(const QSizeF& imageSize, const QRectF& bounds)
{
    const QRectF available = bounds.adjusted(contentMargin, contentMargin, -contentMargin, -contentMargin);
    if (imageSize.isEmpty() || available.isEmpty())
        return QRectF();
    // Never enlarged past its own size: a small screenshot stays sharp.
    const double scale =
        std::min({available.width() / imageSize.width(), available.height() / imageSize.height(), 1.0});
    const QSizeF size = imageSize * scale;
    return QRectF(available.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void EditorPreviewView::refresh()
{
    const std::optional<QImage> rendered = m_state.renderedImage();
    m_readable = rendered.has_value();
    m_rendered = rendered.value_or(QImage());
    update();
}

void EditorPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_readable) {
        QColor text = palette().color(QPalette::WindowText);
        text.setAlphaF(0.55f);
        painter.setPen(text);
        QFont caption = font();
        caption.setPointSizeF(caption.pointSizeF() * 1.1);
        painter.setFont(caption);
        painter.drawText(rect(), Qt::AlignCenter, tr("This image can’t be shown."));
        return;
    }
    const QSizeF imageSize = m_rendered.deviceIndependentSize();
    const QRectF target = imageRect(imageSize, rect());
    if (target.isEmpty())
        return;
    // A soft lift off the window background, like a sheet of paper.
    for (int ring = 1; ring <= 6; ++ring) {
        QColor shade(0, 0, 0, 10 - ring);
        painter.setPen(QPen(shade, 1));
        painter.drawRect(target.adjusted(-ring, -ring + 1, ring, ring + 1));
    }
    painter.drawImage(target, m_rendered);
}
