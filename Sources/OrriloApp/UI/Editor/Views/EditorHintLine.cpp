/*
 * Draws one line of fixed hint text that asks for its full width but accepts any, cutting the text
 * with an ellipsis to fit. Its size hints and its painting all build the same 11-pixel font, and
 * its colour is read from the palette at each paint.
 */
#include "UI/Editor/Views/EditorHintLine.h"

#include "UI/Common/AccessibleText.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

QString EditorHintLine::text()
{
    return QStringLiteral("Draw on image \u2022 Download saves to Downloads \u2022 Share exports edited result");
}

EditorHintLine::EditorHintLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorHintLine"));
    // As wide as the column it is given: a narrow window shortens the text, never the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Gives assistive technology the same text that is painted.
    AccessibleText::attachLabel(this, text());
}

QFont EditorHintLine::lineFont() const
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

QSize EditorHintLine::sizeHint() const
{
    const QFontMetrics metrics(lineFont());
    // Asks for the full text width plus 8 points on each side, at one line's height.
    return QSize(metrics.horizontalAdvance(text()) + 2 * inset, metrics.height());
}

// A minimum width of zero lets the layout shrink the line to nothing, while the height stays one
// line.
QSize EditorHintLine::minimumSizeHint() const { return QSize(0, QFontMetrics(lineFont()).height()); }

void EditorHintLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(lineFont());
    painter.setPen(EditorViewColors::secondary(palette()));
    // The text is cut to the width left inside the insets, so the ellipsis never falls into the
    // margin.
    const QRect area = rect().adjusted(inset, 0, -inset, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void EditorHintLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The colour comes from the palette, so a change of appearance needs a repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
}
