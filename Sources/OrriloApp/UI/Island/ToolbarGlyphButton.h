/*
 * Declares the glyph button, its fixed sizes, and the Look pair (scale and glyph opacity) that it
 * animates between, along with the interpolate function that blends two Looks.
 */
#pragma once

#include "UI/Common/LookTransition.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QWidget>
#include <functional>

class PointerCursorModifier;

// A small 18-point glyph button with a soft rounded wash under the pointer, for the inline
// rename's confirm and cancel buttons.
class ToolbarGlyphButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr double side = 18;
    static constexpr double glyphPointSize = 9.5;
    static constexpr double washCornerRadius = 5;
    static constexpr int animationMilliseconds = 140;

    struct Look
    {
        // The defaults equal lookFor(false, false), the resting look.
        double scale = 1;
        double glyphOpacity = 0.82;

        // Compares field by field, so two Looks with the same scale and opacity count as the same.
        bool operator==(const Look&) const = default;
    };

    ToolbarGlyphButton(QString symbol, QString helpText, const IslandThemeTokens& tokens, std::function<void()> action,
                       QWidget* parent = nullptr);

    void setTokens(const IslandThemeTokens& tokens);
    static Look lookFor(bool isHovering, bool isPressed);
    // The wash takes the desktop's accent colour.
    static QColor accentColor();

    QString symbol() const { return m_symbol; }
    bool isHovering() const { return m_isHovering; }
    bool isPressed() const { return m_isPressed; }
    // The look being moved to, not the one drawn mid-animation; paintEvent draws the current one
    // instead.
    Look look() const { return m_look.target(); }
    QSize sizeHint() const override { return QSize(int(side), int(side)); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshLook();

    QString m_symbol;
    IslandThemeTokens m_tokens;
    std::function<void()> m_action;
    bool m_isHovering = false;
    bool m_isPressed = false;
    LookTransition<Look> m_look;
};

// Declared at namespace scope beside Look; the definition blends both fields linearly.
ToolbarGlyphButton::Look interpolate(const ToolbarGlyphButton::Look& from, const ToolbarGlyphButton::Look& to,
                                     double progress);
