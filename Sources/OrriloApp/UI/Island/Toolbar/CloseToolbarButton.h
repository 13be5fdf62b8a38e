#pragma once

#include "UI/Common/LookTransition.h"
#include "UI/Island/Toolbar/ToolbarControl.h"

#include <QColor>
#include <QRectF>
#include <functional>

// The right-most control of the island's toolbar: an "xmark" that closes the island, ringed by a
// thin arc showing how much of the auto-hide delay is left. Always usable.
class CloseToolbarButton : public ToolbarControl
{
    Q_OBJECT

public:
    static constexpr int animationMilliseconds = 140;

    struct Inputs : SharedInputs
    {
        Inputs() { controlID = ToolbarControlID::close; }

        // The part of the auto-hide delay still to run, 1 down to 0.
        double dismissProgress = 1;
        bool showDismissProgress = false;
        std::function<void()> onClose;
        QColor glyphColor;
    };

    struct Look
    {
        double scale = 1;
        double opacity = 1;
        double glyphOpacity = 1.0;

        bool operator==(const Look&) const = default;
    };

    explicit CloseToolbarButton(const Inputs& inputs, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    static Look lookFor(const Inputs& inputs, bool isHovering, bool isPressed);
    static double glyphSize(double iconSize);
    // The countdown ring: a circle 2 points inside the control's square.
    static QRectF ringRect(double controlSize);
    // The stroked part of the ring, in degrees from 3 o'clock; negative runs clockwise on screen.
    static double ringSweepDegrees(double dismissProgress);

    Look look() const { return m_look.target(); }

protected:
    double targetScale() const override;
    void interactionChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs m_inputs;
    LookTransition<Look> m_look;
};

CloseToolbarButton::Look interpolate(const CloseToolbarButton::Look& from, const CloseToolbarButton::Look& to,
                                     double progress);
