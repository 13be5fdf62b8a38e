#pragma once

#include "UI/Common/AnimatedValue.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QSizeF>
#include <QWidget>
#include <functional>

// The folder-access card's "Allow Access" button: its title with a glyph, a soft accent wash
// while hovered or pressed, the pointing hand and a tooltip.
class FolderAccessButton : public QWidget
{
    Q_OBJECT

public:
    static QString title();
    static QString tooltip();
    static constexpr qreal defaultFontSize = 11.5;
    // The button's visible body with its title at `fontSize`; the widget adds a margin around it
    // for its hover growth.
    static QSizeF bodySize(qreal fontSize = defaultFontSize);
    static constexpr qreal margin = 2;

    explicit FolderAccessButton(std::function<void()> action, QWidget* parent = nullptr);

    void setTokens(const IslandThemeTokens& tokens);
    // A small card may draw the title smaller.
    void setFontSize(qreal fontSize);
    bool isHovering() const { return m_isHovering; }
    bool isPressed() const { return m_isPressed; }
    // 0.98 while pressed, else 1.02 while hovered, else 1.
    static double scale(bool hovering, bool pressed);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void animateLook();

    std::function<void()> m_action;
    IslandThemeTokens m_tokens;
    qreal m_fontSize = defaultFontSize;
    bool m_isHovering = false;
    bool m_isPressed = false;
    AnimatedValue m_scale{1.0};
    AnimatedValue m_washFill{0};
    AnimatedValue m_washStroke{0};
};
