/*
 * Draws and drives the small glyph button. Pointer enter, leave, hide, press and release set two
 * flags. refreshLook maps those flags through lookFor to a target Look, and m_look carries the
 * drawn look toward it over animationMilliseconds on an ease-out curve. paintEvent reads the
 * current look, scales the whole button about its centre, paints a rounded wash in the palette's
 * highlight colour, then draws the symbol at the look's glyph opacity. The action runs only on a
 * left release inside the button that follows a left press on it.
 */
#include "UI/Island/ToolbarGlyphButton.h"

#include "UI/Common/AnimationCurve.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/FocusWashRounded.h"
#include "UI/Island/IslandToolbarIconButton.h"
#include "UI/Island/PointerCursorModifier.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

// Linear blend: progress 0 gives from, 1 gives to, and mix(0.82, 0.94, 0.5) gives 0.88.
double mix(double from, double to, double progress) { return from + (to - from) * progress; }

// Multiplies the colour's own alpha rather than replacing it, so a token that is already
// translucent gets fainter in proportion: alpha 0.5 at opacity 0.82 gives 0.41.
QColor atOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

// Blends both fields of a Look with the same progress, so scale and glyph opacity move together.
ToolbarGlyphButton::Look interpolate(const ToolbarGlyphButton::Look& from, const ToolbarGlyphButton::Look& to,
                                     double progress)
{
    return {mix(from.scale, to.scale, progress), mix(from.glyphOpacity, to.glyphOpacity, progress)};
}

ToolbarGlyphButton::ToolbarGlyphButton(QString symbol, QString helpText, const IslandThemeTokens& tokens,
                                       std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_tokens(tokens), m_action(std::move(action)),
      m_look(this, lookFor(false, false), animationMilliseconds, AnimationCurve::easeOut())
{
    // Fixed at side by side (18 by 18) so no layout stretches it; paintEvent centres the wash and
    // glyph on this square.
    setFixedSize(int(side), int(side));
    // Kept out of keyboard focus; it answers only the pointer.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(helpText);
    AppTooltip::attach(this, helpText);
    PointerCursorModifier::attach(this);
}

void ToolbarGlyphButton::setTokens(const IslandThemeTokens& tokens)
{
    m_tokens = tokens;
    update();
}

ToolbarGlyphButton::Look ToolbarGlyphButton::lookFor(bool isHovering, bool isPressed)
{
    // Press wins over hover: a pressed button shrinks to 0.97 even while hovered, and a hovered
    // one grows to 1.03. Opacity follows hover alone (0.94 hovered, else 0.82), so a press dragged
    // outside shows the dimmer glyph.
    const double scale = isPressed ? 0.97 : (isHovering ? 1.03 : 1.0);
    return {scale, isHovering ? 0.94 : 0.82};
}

QColor ToolbarGlyphButton::accentColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void ToolbarGlyphButton::refreshLook() { m_look.moveTo(lookFor(m_isHovering, m_isPressed)); }

void ToolbarGlyphButton::enterEvent(QEnterEvent*)
{
    // Ignores entries while hidden, so a hidden button never takes the hover look.
    if (!isVisible())
        return;
    m_isHovering = true;
    refreshLook();
}

void ToolbarGlyphButton::leaveEvent(QEvent*)
{
    m_isHovering = false;
    refreshLook();
}

void ToolbarGlyphButton::hideEvent(QHideEvent*)
{
    // Clears both flags on hide so the button shows again in its resting look, and a later release
    // cannot fire the action without a fresh press.
    m_isHovering = false;
    m_isPressed = false;
    refreshLook();
}

void ToolbarGlyphButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button so the press does not travel on to the parent; only the left
    // button marks a press.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_isPressed = true;
    refreshLook();
}

void ToolbarGlyphButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Fires only on a left release that follows a left press here and lands inside the rect, so
    // sliding off before letting go cancels the action.
    if (event->button() != Qt::LeftButton || !m_isPressed)
        return;
    m_isPressed = false;
    refreshLook();
    if (rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

void ToolbarGlyphButton::paintEvent(QPaintEvent*)
{
    const Look look = m_look.current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scale about the centre (translate to it, scale, translate back), so the wash and glyph grow
    // or shrink in place rather than toward the top-left corner.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
    FocusWashRounded{washCornerRadius, accentColor(), m_isHovering, m_isPressed}.paint(painter, QRectF(rect()));
    // The glyph square is sized from glyphPointSize by the toolbar icon buttons' rule and centred
    // on the button.
    const double box = IslandToolbarIconButton::glyphBox(glyphPointSize);
    SymbolImage::paint(painter, m_symbol, QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box),
                       atOpacity(m_tokens.iconSecondary, look.glyphOpacity), SymbolImage::Weight::medium);
}
