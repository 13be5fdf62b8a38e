#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// One line of text in a font and colour, shortened with an ellipsis where the widget is narrower
// than the text (or never, with Qt::ElideNone). Its height is the font's line; the text's
// baseline sits at the font's ascent, so labels of different fonts line up by their tops.
class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTextFont(const QFont& font);
    void setColor(const QColor& color);
    void setElideMode(Qt::TextElideMode mode);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    // The text as drawn at the current width.
    QString shownText() const;
    qreal baseline() const;
    // The width of the whole text, and the line's height.
    QSize sizeHint() const override;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
