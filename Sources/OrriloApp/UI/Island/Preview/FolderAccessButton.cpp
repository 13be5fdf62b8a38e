/*
 * A painted button in which hover and press drive three animated values: scale, wash fill and wash
 * stroke. Each value repaints the widget as it moves. The body is inset by margin so that hover
 * growth stays inside the widget. The action runs on a left-button release that began with a press
 * inside the widget, or on an accessibility press. Hiding the button puts everything back to rest
 * at once.
 */
#include "UI/Island/Preview/FolderAccessButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/Controls/FocusWashRounded.h"
#include "UI/Island/Controls/PointerCursorModifier.h"
#include "UI/Island/IslandFont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

constexpr double animationSeconds = 0.14;
constexpr qreal cornerRadius = 9;
constexpr qreal horizontalInset = 12;
constexpr qreal verticalInset = 7;
constexpr qreal glyphSpacing = 5;

QFont titleFont(qreal fontSize) { return IslandFont::system(fontSize, QFont::DemiBold); }

} // namespace

QString FolderAccessButton::title() { return QCoreApplication::translate("Island", "Allow Access"); }

QString FolderAccessButton::tooltip() { return QStringLiteral("Re-check folder access"); }

FolderAccessButton::FolderAccessButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_action(std::move(action))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    AccessibleControl* accessible = AccessibleControl::attach(this, QAccessible::Button);
    accessible->setName(title());
    // The accessibility press runs the same action as a click, skipping an empty function.
    accessible->setPress([this] {
        if (m_action)
            m_action();
    });
    // Every step of any of the three animations repaints the button.
    for (AnimatedValue* value : {&m_scale, &m_washFill, &m_washStroke})
        connect(value, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    // Shows the pointing hand while the pointer is over the button.
    PointerCursorModifier::attach(this, true);
    AppTooltip::attach(this, tooltip(), AppTooltip::standardDelay);
    // Starts at its hinted size, before any caller sets a geometry.
    resize(sizeHint());
}

void FolderAccessButton::setTokens(const IslandThemeTokens& tokens)
{
    // Equal tokens skip the repaint.
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    update();
}

double FolderAccessButton::scale(bool hovering, bool pressed)
{
    if (pressed)
        return 0.98;
    return hovering ? 1.02 : 1.0;
}

void FolderAccessButton::setFontSize(qreal fontSize)
{
    if (fontSize == m_fontSize)
        return;
    // A new size changes sizeHint, so the layout system is told as well as the paint.
    m_fontSize = fontSize;
    updateGeometry();
    update();
}

QSizeF FolderAccessButton::bodySize(qreal fontSize)
{
    const QFontMetricsF metrics(titleFont(fontSize));
    // Width is the glyph square (one font size), the spacing, the title's advance and both insets.
    // Height is the taller of the text line and the glyph, plus both insets. Both are rounded up:
    // at 11.5 with a title advance of 70, the width is 11.5 + 5 + 70 + 24 = 110.5, which becomes
    // 111.
    return QSizeF(std::ceil(fontSize + glyphSpacing + metrics.horizontalAdvance(title()) + 2 * horizontalInset),
                  std::ceil(std::max(metrics.height(), fontSize) + 2 * verticalInset));
}

// The body size grows by margin on each side, so a 111 × 28 body gives a 115 × 32 widget.
QSize FolderAccessButton::sizeHint() const { return (bodySize(m_fontSize) + QSizeF(2 * margin, 2 * margin)).toSize(); }

void FolderAccessButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Scaling happens around the body's centre, so hover growth and press shrink stay centred,
    // within the margin.
    painter.translate(bounds.center());
    painter.scale(m_scale.value(), m_scale.value());
    painter.translate(-bounds.center());

    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    // The wash's second field is 6 only while any fill shows, and 0 at rest.
    FocusWashRounded::paint(painter, bounds, cornerRadius, accent,
                            {m_washFill.value(), m_washFill.value() > 0 ? 6.0 : 0.0, m_washStroke.value()});
    QPen outline(withOpacity(m_tokens.innerStrokeColor, 0.34), 0.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the 0.8 pen keeps the outline inside the body.
    painter.drawPath(ContinuousRoundedRect::path(bounds.adjusted(0.4, 0.4, -0.4, -0.4), cornerRadius - 0.4));

    const QFont font = titleFont(m_fontSize);
    const QFontMetricsF metrics(font);
    const QColor color = withOpacity(m_tokens.textPrimary, 0.96);
    // Glyph and title are centred together as one block: a font-size square, the spacing, then the
    // text.
    const qreal contentWidth = m_fontSize + glyphSpacing + metrics.horizontalAdvance(title());
    const qreal left = bounds.center().x() - contentWidth / 2;
    const QRectF glyph(left, bounds.center().y() - m_fontSize / 2, m_fontSize, m_fontSize);
    SymbolImage::paint(painter, QStringLiteral("arrow.up.right.square"), glyph, color, SymbolImage::Weight::semibold);
    painter.setFont(font);
    painter.setPen(color);
    // Puts the middle of the glyphs between ascent and descent on the body's vertical centre.
    const qreal baseline = bounds.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(left + m_fontSize + glyphSpacing, baseline), title());
}

void FolderAccessButton::animateLook()
{
    // All three values head to their targets for the current hover and press state, with one
    // shared timing.
    const AnimationTiming timing = AnimationTiming::easeOut(animationSeconds);
    const FocusWashRounded::Look wash = FocusWashRounded::look(m_isHovering, m_isPressed);
    m_scale.animateTo(scale(m_isHovering, m_isPressed), timing);
    m_washFill.animateTo(wash.fillOpacity, timing);
    m_washStroke.animateTo(wash.strokeOpacity, timing);
}

void FolderAccessButton::enterEvent(QEnterEvent*)
{
    m_isHovering = true;
    animateLook();
}

void FolderAccessButton::leaveEvent(QEvent*)
{
    m_isHovering = false;
    animateLook();
}

void FolderAccessButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to QWidget untouched.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_isPressed = true;
    animateLook();
    event->accept();
}

void FolderAccessButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release is delivered to the widget that got the press, so the action runs only if the
    // pointer is still inside. A release outside just restores the look.
    const bool wasPressed = m_isPressed;
    m_isPressed = false;
    animateLook();
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

void FolderAccessButton::hideEvent(QHideEvent* event)
{
    // Values are set directly rather than animated, so the button comes back at rest. A hide can
    // arrive without a leave event, which is why hover is cleared here too.
    m_isHovering = false;
    m_isPressed = false;
    m_scale.setValue(1.0);
    m_washFill.setValue(0);
    m_washStroke.setValue(0);
    QWidget::hideEvent(event);
}
