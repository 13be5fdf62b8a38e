#pragma once

#include "UI/Common/TooltipPlacement.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

// The dark tooltip bubble: a one-line text plate with a small pointer above or below it and two
// soft shadows. The widget reaches beyond the bubble by shadowMargin() on every side so the
// shadows have room; it never takes clicks or hover.
class TooltipBubbleView : public QWidget
{
    Q_OBJECT

public:
    explicit TooltipBubbleView(QWidget* parent = nullptr);

    void configure(const QString& text, TooltipPointerDirection pointer, qreal pointerOffsetX);
    QString text() const { return m_text; }
    TooltipPointerDirection pointer() const { return m_pointer; }
    qreal pointerOffsetX() const { return m_pointerOffsetX; }

    // The bubble's own size (plate and pointer), without the shadow margin.
    QSizeF bubbleSize() const;
    static QSizeF bubbleSize(const QString& text);
    static qreal shadowMargin() { return 16; }
    static QFont bodyFont();

    // Places the bubble so its centre lies at `center` in the parent's coordinates.
    void moveBubbleCenter(QPointF center);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    TooltipPointerDirection m_pointer = TooltipPointerDirection::down;
    qreal m_pointerOffsetX = 0;
};
