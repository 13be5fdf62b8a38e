/*
 * Paints the placeholder hint with EditorTextLayout at the widget's width. intrinsicHeight
 * measures the same layout, so the label can be sized to what painting uses. Each setter repaints
 * only when its value changes.
 */
#include "UI/Editor/Views/TextEditing/InlineTextPlaceholderLabel.h"

#include "Editor/Text/EditorTextLayout.h"

#include <QPainter>

#include <cmath>

InlineTextPlaceholderLabel::InlineTextPlaceholderLabel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InlineTextPlaceholderLabel"));
    // Clicks on the hint pass through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InlineTextPlaceholderLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    update();
}

void InlineTextPlaceholderLabel::setTextFont(const QFont& font)
{
    if (m_font == font)
        return;
    m_font = font;
    update();
}

void InlineTextPlaceholderLabel::setAlignment(EditorTextAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    update();
}

QColor InlineTextPlaceholderLabel::secondaryColor() { return QColor(60, 60, 67, 153); }

int InlineTextPlaceholderLabel::intrinsicHeight(double width) const
{
    // Rounding up keeps a fractional height from clipping the last line; for example, 17.2 becomes
    // 18.
    return int(std::ceil(EditorTextLayout(m_text, m_font, m_alignment, width).height()));
}

void InlineTextPlaceholderLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The box is white in both appearances: the light appearance's secondary label colour.
    EditorTextLayout(m_text, m_font, m_alignment, width()).draw(painter, QPointF(0, 0), secondaryColor());
}
