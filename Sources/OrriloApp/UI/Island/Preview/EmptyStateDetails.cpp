/*
 * Draws the empty-library title and a word-wrapped hint, with text sizes chosen from the file-name
 * row's height. Static helpers supply the texts, the sizes and the widget's height for layout
 * code. The texts are also given to accessibility. setLook repaints only when the tokens or
 * metrics really change.
 */
#include "UI/Island/Preview/EmptyStateDetails.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Island/IslandFont.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr qreal horizontalInset = 4;
constexpr qreal spacing = 4;

} // namespace

QString EmptyStateDetails::titleText() { return QCoreApplication::translate("Island", "No screenshot yet"); }

QString EmptyStateDetails::hintText()
{
    return QCoreApplication::translate("Island",
                                       "Take a screenshot to see it here, then rename, edit, copy, save, or share it.");
}

// Three steps by row height: 24 gives 13 and 10.5, 28 gives 14 and 11.5, and 30 or more gives 15
// and 12.5.
EmptyStateDetails::FontSizes EmptyStateDetails::fontSizes(double metadataHeight)
{
    if (metadataHeight < 26)
        return {13, 10.5};
    if (metadataHeight < 30)
        return {14, 11.5};
    return {15, 12.5};
}

double EmptyStateDetails::height(const IslandLayoutMetrics& metrics)
{
    // The widget is as tall as the strip plus the gap and the file-name row, so it fills exactly
    // the space those two take.
    return metrics.trayHeight + (metrics.metaToTraySpacing + metrics.metadataHeight);
}

EmptyStateDetails::EmptyStateDetails(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Accessible name and description are set once from the same static texts that are painted.
    AccessibleControl::attach(this, QAccessible::StaticText)->setName(titleText());
    setAccessibleDescription(hintText());
}

void EmptyStateDetails::setLook(const IslandThemeTokens& tokens, const IslandLayoutMetrics& metrics)
{
    // An unchanged look skips the repaint.
    if (tokens == m_tokens && metrics == m_metrics)
        return;
    m_tokens = tokens;
    m_metrics = metrics;
    update();
}

void EmptyStateDetails::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text is always laid out left to right, whatever the application's direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    const FontSizes sizes = fontSizes(m_metrics.metadataHeight);
    // The usable width is floored at zero: a widget 6 wide gives 6 - 8 = -2, so 0.
    const qreal width = std::max(this->width() - 2 * horizontalInset, 0.0);

    const QFont title = IslandFont::system(sizes.title, QFont::DemiBold);
    const QFontMetricsF titleMetrics(title);
    painter.setFont(title);
    painter.setPen(withOpacity(m_tokens.textPrimary, 0.96));
    // Drawing at the ascent puts the top of the title at y 0. The title is elided to one line.
    painter.drawText(QPointF(horizontalInset, titleMetrics.ascent()),
                     titleMetrics.elidedText(titleText(), Qt::ElideRight, width));

    // The hint wraps to its full height rather than being cut short.
    const QFont hint = IslandFont::system(sizes.hint);
    QTextLayout layout(hintText(), hint);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // Each line gets the full width and is stacked below the previous one, in the layout's own
    // coordinates. The draw call below shifts the whole block under the title.
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.setPen(withOpacity(m_tokens.textSecondary, 0.82));
    // The hint starts one title line height plus the spacing below the top.
    layout.draw(&painter, QPointF(horizontalInset, titleMetrics.height() + spacing));
}
