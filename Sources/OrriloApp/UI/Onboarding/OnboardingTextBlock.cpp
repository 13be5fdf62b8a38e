/*
 * Measures and paints a wrapped paragraph; every height, line list and paint pass goes through the
 * same wrap call with the same font, width cap and line limit, so the measured height matches what
 * is drawn. Setters that change the text or style ask the layout to re-measure, while a colour
 * change only repaints.
 */
#include "UI/Onboarding/OnboardingTextBlock.h"

#include "UI/Common/AccessibleText.h"
#include "UI/Onboarding/OnboardingTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

OnboardingTextBlock::OnboardingTextBlock(const QString& text, Style style, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Clicks pass through to whatever lies under the paragraph.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    AccessibleText::attachLabel(this, m_text, m_style.isHeading ? QAccessible::Heading : QAccessible::StaticText);
}

void OnboardingTextBlock::setText(const QString& text)
{
    // Same text: no re-layout and no accessibility update.
    if (text == m_text)
        return;
    m_text = text;
    AccessibleText::setLabelText(this, text);
    updateGeometry();
    update();
}

void OnboardingTextBlock::setColor(const QColor& color)
{
    m_style.color = color;
    update();
}

void OnboardingTextBlock::setStyle(Style style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

qreal OnboardingTextBlock::textWidth(const Style& style, int widgetWidth)
{
    // A 500-wide widget with a 360 cap wraps at 360; with no cap it wraps at 500.
    return style.maximumTextWidth > 0 ? std::min(widgetWidth, style.maximumTextWidth) : widgetWidth;
}

QStringList OnboardingTextBlock::lines(int width) const
{
    QStringList texts;
    for (const auto& line :
         OnboardingTextLayout::wrap(m_text, m_style.font, textWidth(m_style, width), m_style.maximumLines))
        texts.append(line.text);
    return texts;
}

int OnboardingTextBlock::heightFor(const QString& text, const Style& style, int width)
{
    const qsizetype count =
        OnboardingTextLayout::wrap(text, style.font, textWidth(style, width), style.maximumLines).size();
    // An empty wrap result takes no height, not one line's worth.
    if (count == 0)
        return 0;
    const QFontMetricsF metrics(style.font);
    // Spacing goes only between lines: three lines of height 18 with spacing 7 need 54 + 14 = 68.
    return qCeil(count * metrics.height() + (count - 1) * style.lineSpacing);
}

int OnboardingTextBlock::heightForText(int width) const { return heightFor(m_text, m_style, width); }

int OnboardingTextBlock::heightForWidth(int width) const { return heightForText(width); }

QSize OnboardingTextBlock::sizeHint() const
{
    // The text's natural unwrapped width from the layout helper, capped by maximumTextWidth when
    // one is set.
    int width = qCeil(OnboardingTextLayout::naturalWidth(m_text, m_style.font));
    if (m_style.maximumTextWidth > 0)
        width = std::min(width, m_style.maximumTextWidth);
    return {width, heightForText(width)};
}

// Any width down to 0 is allowed, but the height asked for is the one at the preferred width.
QSize OnboardingTextBlock::minimumSizeHint() const { return {0, heightForText(sizeHint().width())}; }

void OnboardingTextBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_style.font);
    painter.setPen(m_style.color);
    const QFontMetricsF metrics(m_style.font);
    const qreal available = textWidth(m_style, width());
    // The text column is centred in the widget when it is narrower than the widget.
    const qreal left = m_style.centered ? (width() - available) / 2 : 0;
    qreal y = 0;
    for (const auto& line : OnboardingTextLayout::wrap(m_text, m_style.font, available, m_style.maximumLines)) {
        // Each line is centred within the text column, which is itself centred in the widget.
        const qreal x = m_style.centered ? left + (available - line.width) / 2 : left;
        painter.drawText(QPointF(x, y + metrics.ascent()), line.text);
        y += metrics.height() + m_style.lineSpacing;
    }
}
