/*
 * Draws a fixed-size glyph button that animates its scale, glyph opacity and hover wash towards
 * new targets whenever its hover or press state changes. It runs its action on a left release
 * inside its bounds, or on an accessibility press. Enter, leave, press and release events go
 * through setHovering and setPressed, which ignore repeats and call animateLook. Each animated
 * value repaints the widget as it changes, and paintEvent reads the current values. Hiding snaps
 * everything back to rest, so the next show does not start mid-animation.
 */
#include "UI/Island/Controls/ToolbarGlyphButton.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/Controls/FocusWashRounded.h"
#include "UI/Island/Controls/PointerCursorModifier.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

constexpr double hoverAnimationSeconds = 0.14;
constexpr qreal washCornerRadius = 5;
// The glyph's box inside the button: the size of a 9.5-point symbol.
constexpr qreal glyphSide = 10.5;

} // namespace

ToolbarGlyphButton::ToolbarGlyphButton(const QString& symbol, const QString& helpText, std::function<void()> action,
                                       QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_helpText(helpText), m_action(std::move(action))
{
    // side is 18, so the widget is an 18 by 18 square; paintEvent draws in this same box before it
    // applies the animated scale.
    setFixedSize(int(side), int(side));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    AccessibleControl* accessible = AccessibleControl::attach(this, QAccessible::Button);
    accessible->setName(helpText);
    // Assistive technology presses the button without any mouse events, so the action runs
    // directly and no press animation plays.
    accessible->setPress([this] {
        if (m_action)
            m_action();
    });
    // Each animated value calls update as it moves; without these connections the values would
    // change but nothing would be redrawn.
    for (AnimatedValue* value : {&m_scale, &m_glyphOpacity, &m_washFill, &m_washStroke})
        connect(value, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    AppTooltip::attach(this, helpText, AppTooltip::standardDelay);
    PointerCursorModifier::attach(this, true);
}

void ToolbarGlyphButton::setTokens(const IslandThemeTokens& tokens)
{
    // Equal tokens return early, so setting the same theme twice causes no repaint.
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    update();
}

double ToolbarGlyphButton::glyphOpacity(bool hovering) { return hovering ? 0.94 : 0.82; }

double ToolbarGlyphButton::scale(bool hovering, bool pressed)
{
    // Pressed wins over hovered: a pressed button is at 0.97 whether or not the pointer is still
    // over it.
    if (pressed)
        return 0.97;
    return hovering ? 1.03 : 1.0;
}

void ToolbarGlyphButton::setHovering(bool hovering)
{
    // Repeated enter or leave events with no change start no new animation.
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    animateLook();
}

void ToolbarGlyphButton::setPressed(bool pressed)
{
    if (pressed == m_isPressed)
        return;
    m_isPressed = pressed;
    animateLook();
}

void ToolbarGlyphButton::animateLook()
{
    const AnimationTiming timing = AnimationTiming::easeOut(hoverAnimationSeconds);
    const FocusWashRounded::Look wash = FocusWashRounded::look(m_isHovering, m_isPressed);
    m_scale.animateTo(scale(m_isHovering, m_isPressed), timing);
    m_glyphOpacity.animateTo(glyphOpacity(m_isHovering), timing);
    m_washFill.animateTo(wash.fillOpacity, timing);
    m_washStroke.animateTo(wash.strokeOpacity, timing);
}

void ToolbarGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter scales about the centre: it moves to the centre, scales, then moves back. At
    // 1.03 the 18-point box grows by about 0.27 points on every side, not only towards the
    // bottom-right.
    const QRectF bounds(0, 0, side, side);
    painter.translate(bounds.center());
    painter.scale(m_scale.value(), m_scale.value());
    painter.translate(-bounds.center());
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    // The blur radius is 6 only while some fill is visible, so a fill that has faded to 0 draws no
    // blur.
    FocusWashRounded::paint(painter, bounds, washCornerRadius, accent,
                            {m_washFill.value(), m_washFill.value() > 0 ? 6.0 : 0.0, m_washStroke.value()});
    QColor glyph = m_tokens.iconSecondary;
    // The token colour's own alpha is multiplied, not replaced: a token alpha of 0.5 at rest
    // becomes 0.5 × 0.82 = 0.41.
    glyph.setAlphaF(float(glyph.alphaF() * m_glyphOpacity.value()));
    // The 10.5-point glyph box is centred, which leaves (18 − 10.5) / 2 = 3.75 points on each
    // side.
    const QRectF glyphRect(bounds.center() - QPointF(glyphSide / 2, glyphSide / 2), QSizeF(glyphSide, glyphSide));
    SymbolImage::paint(painter, m_symbol, glyphRect, glyph, SymbolImage::Weight::semibold);
}

void ToolbarGlyphButton::enterEvent(QEnterEvent*) { setHovering(true); }

void ToolbarGlyphButton::leaveEvent(QEvent*) { setHovering(false); }

void ToolbarGlyphButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to QWidget's default handling; they neither show a press nor trigger the
    // action.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setPressed(true);
    event->accept();
}

void ToolbarGlyphButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Press state is read before it is cleared, so a release with no left press before it, for
    // example after a hide reset it, runs nothing.
    const bool wasPressed = m_isPressed;
    setPressed(false);
    event->accept();
    // The action runs only when the release lands inside the button, so moving off before
    // releasing cancels it.
    if (wasPressed && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

void ToolbarGlyphButton::hideEvent(QHideEvent* event)
{
    // The flags are set directly and the values are set without animating, so no animateLook runs
    // and the button is at rest when shown again.
    m_isHovering = false;
    m_isPressed = false;
    m_scale.setValue(1.0);
    m_glyphOpacity.setValue(glyphOpacity(false));
    m_washFill.setValue(0);
    m_washStroke.setValue(0);
    QWidget::hideEvent(event);
}
