#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A paragraph of the onboarding: wrapped at word boundaries to the width it is given (at most
// `maximumTextWidth`), with extra space between its lines, leading-aligned or centred. Line breaks
// in the text start new lines; with a line limit the last shown line ends in an ellipsis.
class OnboardingTextBlock : public QWidget
{
    Q_OBJECT

public:
    struct Style
    {
        QFont font;
        QColor color;
        qreal lineSpacing = 0;
        bool centered = false;
        // 0: as wide as the widget.
        int maximumTextWidth = 0;
        // 0: as many lines as the text needs.
        int maximumLines = 0;
        // A step's title, which a screen reader offers as a heading.
        bool isHeading = false;
    };

    explicit OnboardingTextBlock(const QString& text, Style style, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    void setStyle(Style style);
    const Style& style() const { return m_style; }

    // The lines the text breaks into at a width, after the line limit.
    QStringList lines(int width) const;
    int heightForText(int width) const;
    // The height `text` needs in `style` at a widget width.
    static int heightFor(const QString& text, const Style& style, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static qreal textWidth(const Style& style, int widgetWidth);

    QString m_text;
    Style m_style;
};
