/*
 * Draws the row's one highlight and animates it between controls. present works out the target
 * frame from the control's geometry in the row, scaled with the control, and either slides there
 * or fades in on the spot. withdraw fades to zero opacity and keeps the frame. Only the control
 * recorded as the source can withdraw, so a late withdraw from the previous control leaves a newer
 * holder's pill alone.
 */
#include "UI/Island/Toolbar/ToolbarHoverPill.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AnimationCurve.h"
#include "UI/Common/Mix.h"

#include <QPainter>

#include <algorithm>

namespace {

QColor atOpacity(QColor color, double opacity)
{
    // Multiplies the colour's own alpha rather than replacing it, clamped to 0 through 1.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace

ToolbarHoverPill::Look interpolate(const ToolbarHoverPill::Look& from, const ToolbarHoverPill::Look& to,
                                   double progress)
{
    const QRectF frame(mix(from.frame.x(), to.frame.x(), progress), mix(from.frame.y(), to.frame.y(), progress),
                       mix(from.frame.width(), to.frame.width(), progress),
                       mix(from.frame.height(), to.frame.height(), progress));
    return {frame, mix(from.fillOpacity, to.fillOpacity, progress), mix(from.strokeOpacity, to.strokeOpacity, progress),
            mix(from.opacity, to.opacity, progress)};
}

ToolbarHoverPill::ToolbarHoverPill(QWidget* row)
    : QWidget(row), m_look(this, Look{}, animationMilliseconds, AnimationCurve::easeOut())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

// A 24 by 24 control at (10, 5) gets a 32 by 24 frame at (6, 5).
QRectF ToolbarHoverPill::frameAround(const QRectF& controlFrame) { return controlFrame.adjusted(-4, 0, 4, 0); }

ToolbarHoverPill::Look ToolbarHoverPill::lookFor(const QRectF& controlFrame, bool isPressedControl, double scale)
{
    QRectF frame = frameAround(controlFrame);
    const QPointF centre = frame.center();
    // Scales about the frame's centre: 32 by 24 at 0.97 becomes 31.04 by 23.28 on the same centre.
    frame.setSize(frame.size() * scale);
    frame.moveCenter(centre);
    return {frame, isPressedControl ? 0.16 : 0.10, isPressedControl ? 0.22 : 0.14, 1.0};
}

void ToolbarHoverPill::present(const QWidget* control, bool isPressedControl, const QColor& interactionColor,
                               double scale)
{
    if (!control)
        return;
    const QRectF controlFrame(control->mapTo(parentWidget(), QPoint(0, 0)), QSizeF(control->size()));
    const Look target = lookFor(controlFrame, isPressedControl, scale);
    // The pill counts as showing when it is visibly drawn, or when a held pill is still fading in;
    // otherwise the new holder would see it slide from wherever it was last withdrawn.
    const bool wasShowing = m_look.current().opacity > 0.01 || (m_source && m_look.target().opacity > 0);
    m_source = control;
    m_color = interactionColor;
    if (!wasShowing) {
        // Nothing on screen to slide from: appear in place.
        Look hidden = target;
        hidden.opacity = 0;
        // The first moveTo places the pill at the target frame with zero opacity, so the second
        // moveTo only fades it in there.
        m_look.moveTo(hidden, false);
    }
    m_look.moveTo(target);
}

void ToolbarHoverPill::withdraw(const QWidget* control)
{
    if (!control || m_source != control)
        return;
    m_source = nullptr;
    // Keeps the current target frame so the pill fades out where it was, with no slide.
    Look hidden = m_look.target();
    hidden.opacity = 0;
    m_look.moveTo(hidden);
}

void ToolbarHoverPill::paintEvent(QPaintEvent*)
{
    const Look look = m_look.current();
    // Nothing is drawn while the pill is fully faded out or has no area.
    if (look.opacity <= 0 || look.frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousRoundedRect::path(look.frame, cornerRadius),
                     atOpacity(m_color, look.fillOpacity * look.opacity));
    painter.setPen(QPen(atOpacity(m_color, look.strokeOpacity * look.opacity), 1));
    painter.setBrush(Qt::NoBrush);
    // The 1-point stroke is inset by half its width with a matching radius, so the line lies just
    // inside the fill's edge.
    painter.drawPath(ContinuousRoundedRect::path(look.frame.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}
