#pragma once

#include "UI/Common/AnimatedValue.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QString>
#include <QWidget>
#include <functional>

// A small 18-point glyph button with a rounded hover wash, as the file-name row's rename buttons
// use: a tooltip after 0.45 s, the pointing hand while hovered, and a press that shows at once.
class ToolbarGlyphButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal side = 18;

    ToolbarGlyphButton(const QString& symbol, const QString& helpText, std::function<void()> action,
                       QWidget* parent = nullptr);

    void setTokens(const IslandThemeTokens& tokens);

    QString symbol() const { return m_symbol; }
    QString helpText() const { return m_helpText; }
    bool isHovering() const { return m_isHovering; }
    bool isPressed() const { return m_isPressed; }

    // Glyph opacity 0.94 while hovered, else 0.82; scale 0.97 pressed, 1.03 hovered, else 1.
    static double glyphOpacity(bool hovering);
    static double scale(bool hovering, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovering(bool hovering);
    void setPressed(bool pressed);
    void animateLook();

    QString m_symbol;
    QString m_helpText;
    std::function<void()> m_action;
    IslandThemeTokens m_tokens;
    bool m_isHovering = false;
    bool m_isPressed = false;
    AnimatedValue m_scale{1.0};
    AnimatedValue m_glyphOpacity{0.82};
    AnimatedValue m_washFill{0};
    AnimatedValue m_washStroke{0};
};
