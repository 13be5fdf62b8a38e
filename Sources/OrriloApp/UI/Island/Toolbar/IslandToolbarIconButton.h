#pragma once

#include "UI/Common/LookTransition.h"
#include "UI/Island/Toolbar/ToolbarControl.h"

#include <QColor>
#include <functional>
#include <optional>

// One icon control of the island's toolbar (copy, annotate, share, view in folder, delete): the
// glyph in its square, dimmed at rest and when unusable, red under the pointer when it deletes,
// growing slightly on hover and shrinking while pressed. The row hands it all its inputs on every
// change; hover and press survive those updates.
class IslandToolbarIconButton : public ToolbarControl
{
    Q_OBJECT

public:
    static constexpr int animationMilliseconds = 140;

    struct Inputs : SharedInputs
    {
        QString symbol;
        bool enabled = true;
        bool isDestructive = false;
        double idleOpacityFloor = 0;
        // None: the desktop's primary (idle) and secondary (disabled) text colours.
        std::optional<QColor> idleColor;
        std::optional<QColor> disabledColor;
        std::function<void()> action;
    };

    struct Look
    {
        double scale = 1;
        double opacity = 1;
        QColor glyph;

        bool operator==(const Look&) const = default;
    };

    explicit IslandToolbarIconButton(const Inputs& inputs, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    static QColor systemRed();
    static QColor foreground(const Inputs& inputs, bool isHovering, bool isPressed);
    static double buttonOpacity(const Inputs& inputs, bool isHovering, bool isPressed);
    static double scale(const Inputs& inputs, bool isHovering, bool isPressed);
    // The square the glyph is drawn in for an icon of `iconSize` points.
    static double glyphBox(double iconSize);

    Look look() const { return m_look.target(); }

protected:
    double targetScale() const override;
    void interactionChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Look lookFor() const;

    Inputs m_inputs;
    LookTransition<Look> m_look;
};

IslandToolbarIconButton::Look interpolate(const IslandToolbarIconButton::Look& from,
                                          const IslandToolbarIconButton::Look& to, double progress);
