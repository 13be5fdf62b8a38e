/*
 * A one-line label widget that keeps its own text, font and colour, and elides the text to its
 * current width each time it paints. Text changes also go to the accessibility layer. Setters
 * return early on unchanged values; text and font changes also call updateGeometry, because
 * sizeHint depends on both.
 */
#include "UI/Common/ElidedLabel.h"

#include "UI/Common/AccessibleText.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The label starts in the widget's own font until setTextFont is called.
    m_font = font();
    AccessibleText::attachLabel(this, m_text);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    AccessibleText::setLabelText(this, text);
    updateGeometry();
    update();
}

void ElidedLabel::setTextFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    // No equality check here, so every call repaints.
    m_elideMode = mode;
    update();
}

QString ElidedLabel::shownText() const
{
    if (m_elideMode == Qt::ElideNone)
        return m_text;
    // The elision uses width(), so a resize changes the shown text without setText; for example, a
    // narrow label shows "Report" as "Rep…".
    return QFontMetricsF(m_font).elidedText(m_text, m_elideMode, width());
}

// Drawing at the ascent puts the top of the line at the widget's top edge.
qreal ElidedLabel::baseline() const { return QFontMetricsF(m_font).ascent(); }

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Both sizes are rounded up so the whole text fits; an advance of 52.3 gives 53.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    // Left to right whatever the text holds, so a name starts where the row starts.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QPointF(0, baseline()), shownText());
}

void ElidedLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double-click emits the signal; other buttons get QWidget's default handling.
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
