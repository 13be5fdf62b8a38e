/*
 * Paints and animates the on/off switch: the knob position, 0 to 1, drives both the knob's place
 * and the track's colour. Every change of the checked state, by click, Space or setChecked, goes
 * through the toggled handler, which jumps the knob while the switch is hidden and otherwise
 * animates it from wherever it currently is.
 */
#include "UI/Onboarding/OnboardingSwitch.h"

#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Linear blend of the red, green and blue channels; the result is opaque whatever the inputs'
// alpha, and at 0.5 it is the midpoint of both.
QColor mix(const QColor& from, const QColor& to, qreal progress)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * progress),
                            float(from.greenF() + (to.greenF() - from.greenF()) * progress),
                            float(from.blueF() + (to.blueF() - from.blueF()) * progress));
}

} // namespace

OnboardingSwitch::OnboardingSwitch(QWidget* parent) : QAbstractButton(parent), m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_knobPosition = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Stopping first lets a toggle mid-slide turn back from the knob's current place instead
        // of jumping to an end.
        m_animation->stop();
        if (!isVisible()) {
            m_knobPosition = on ? 1 : 0;
            update();
            return;
        }
        m_animation->setStartValue(m_knobPosition);
        m_animation->setEndValue(on ? 1.0 : 0.0);
        m_animation->start();
    });
}

void OnboardingSwitch::focusInEvent(QFocusEvent* event)
{
    // A ring only for keyboard focus, not for the click that toggles it.
    m_showsFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void OnboardingSwitch::focusOutEvent(QFocusEvent* event)
{
    m_showsFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void OnboardingSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is centred in the widget, so at the hinted size it sits 2 points in from each
    // edge.
    const QRectF track(QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0),
                       QSizeF(trackSize));
    const qreal radius = track.height() / 2;
    if (m_showsFocus) {
        // The same ring as every other keyboard stop of the application.
        painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(QColor(217, 217, 217), OnboardingTheme::textPrimary(), m_knobPosition));
    painter.drawRoundedRect(track, radius, radius);

    // With the 22-point track the knob is 18 across and travels 38 - 4 - 18 = 16 points, so at
    // position 0.5 its left edge is 2 + 8 points in from the track's left.
    const qreal knobSize = track.height() - 4;
    const qreal travel = track.width() - 4 - knobSize;
    const QRectF knob(track.left() + 2 + travel * m_knobPosition, track.top() + 2, knobSize, knobSize);
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.18);
    // The shadow is drawn before the knob, so only the part outside the white circle shows.
    OnboardingPainting::shadow(painter, knob, knobSize / 2, shadow, 3, QPointF(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}
