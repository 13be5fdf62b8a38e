/*
 * Draws and runs one footer button from a FooterAction. The title sets the width, the kind sets
 * the colours, the enabled flag sets clickability, and the callback runs on each click. Pressing
 * and releasing animate a scale that paintEvent applies to the whole button. Hover and
 * keyboard-focus flags, kept by the enter, leave and focus events, choose the fill and whether a
 * ring is drawn. setAction can swap what the button shows and does at any time.
 */
#include "UI/Onboarding/FooterButton.h"

#include "UI/Common/AccessibleText.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QtMath>

namespace {

QFont titleFont() { return OnboardingFont::system(15, QFont::Medium); }

} // namespace

FooterButton::FooterButton(FooterAction action, QWidget* parent)
    : QAbstractButton(parent), m_pressAnimation(new QVariantAnimation(this))
{
    // With Tab focus only, a click never gives this button the keyboard.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pressAnimation->setDuration(HoverButtonStyle::pressAnimationMilliseconds);
    m_pressAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the animation stores the scale that paintEvent reads, then repaints.
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animateScale(true); });
    connect(this, &QAbstractButton::released, this, [this] { animateScale(false); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may replace this button's action (or the button); run a copy.
        const auto run = m_action.action;
        if (run)
            run();
    });
    setAction(std::move(action));
}

void FooterButton::setAction(FooterAction action)
{
    // Compared before the move overwrites m_action. Only a new title can change sizeHint, which
    // depends on the title alone.
    const bool sizeChanged = action.title != m_action.title;
    m_action = std::move(action);
    setText(m_action.title);
    // Read without the trailing dots of a waiting title.
    AccessibleText::setName(this, AccessibleText::spoken(m_action.title));
    setEnabled(m_action.isEnabled);
    if (sizeChanged)
        updateGeometry();
    update();
}

QSize FooterButton::sizeHint() const
{
    const qreal titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(m_action.title);
    // A title 60.3 wide with a padding of 20 gives qCeil(100.3) = 101. The height is the style's
    // fixed height.
    return {qCeil(titleWidth + 2 * HoverButtonStyle::horizontalPadding), int(HoverButtonStyle::height)};
}

// The whole rectangle counts as the button, including the corners the rounded shape leaves
// unpainted.
bool FooterButton::hitButton(const QPoint& position) const { return rect().contains(position); }

void FooterButton::enterEvent(QEnterEvent* event)
{
    m_isHovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FooterButton::leaveEvent(QEvent* event)
{
    m_isHovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FooterButton::focusInEvent(QFocusEvent* event)
{
    // The ring shows only when Tab or Backtab brought the keyboard here, not for focus given by
    // code or for any other reason.
    m_showsFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void FooterButton::focusOutEvent(QFocusEvent* event)
{
    m_showsFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void FooterButton::animateScale(bool pressed)
{
    // The animation starts from the current scale, so a release during the shrink eases back from
    // where it stood, with no jump.
    m_pressAnimation->stop();
    m_pressAnimation->setStartValue(m_scale);
    m_pressAnimation->setEndValue(HoverButtonStyle::scale(pressed));
    m_pressAnimation->start();
}

void FooterButton::paintEvent(QPaintEvent*)
{
    const HoverButtonStyle style{m_action.kind};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(HoverButtonStyle::opacity(isEnabled()));
    // The whole button, text, fill and outline, shrinks about its centre while pressed.
    const QPointF center = QRectF(rect()).center();
    painter.translate(center);
    painter.scale(m_scale, m_scale);
    painter.translate(-center);

    // Inset by half a pixel so the 1-pixel outline lands on whole pixels inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = OnboardingPainting::shape(shape, HoverButtonStyle::cornerRadius);
    // The hover fill is what shows: a filled button darkens under the pointer.
    painter.fillPath(path, style.hoverFill(m_isHovering && isEnabled()));
    if (style.outline().alpha() > 0) {
        painter.setPen(QPen(style.outline(), 1));
        painter.drawPath(path);
    }
    if (m_showsFocus) {
        // Keyboard focus: a ring just inside the edge, in the title's colour.
        QColor ring = style.titleColor();
        ring.setAlphaF(0.55);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            OnboardingPainting::shape(shape.adjusted(2.5, 2.5, -2.5, -2.5), HoverButtonStyle::cornerRadius - 2.5));
    }
    painter.setPen(style.titleColor());
    painter.setFont(titleFont());
    // Drawn in the unscaled rectangle; the painter's transform shrinks the text along with the
    // shape.
    painter.drawText(rect(), Qt::AlignCenter, m_action.title);
}
