/*
 * Builds the island's toolbar row: six controls in three zones of two, one shared hover pill
 * behind them, and window dragging on the two gaps between zones. The row keeps the state that the
 * controls depend on: whether an item is selected, the dismiss progress, the theme tokens, the
 * metrics and which control is hovered or pressed. refreshControls pushes the full inputs to every
 * control after any change. Controls report hover and press back through callbacks into
 * updateHover and updatePress, which refresh again, so refreshControls guards against reentry and
 * repeats until nothing new arrives. placeControls positions the widgets and runs after a resize
 * or a change of metrics.
 */
#include "UI/Island/Toolbar/ToolbarRow.h"

#include "UI/Common/ShortcutText.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarHoverPill.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

// The order here is the order along the row and the order in which controls are built, refreshed
// and placed; only trash is destructive and close has no shortcut.
const std::array<ToolbarRow::ControlSpec, 6>& ToolbarRow::controlSpecs()
{
    static const std::array<ControlSpec, 6> specs{{
        {ToolbarControlID::copy, "doc.on.doc", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {ToolbarControlID::annotate, "highlighter", "Annotate", QKeySequence(Qt::CTRL | Qt::Key_E), false},
        {ToolbarControlID::share, "square.and.arrow.up", "Share", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         false},
        {ToolbarControlID::folder, "folder", "View in Folder", QKeySequence(Qt::CTRL | Qt::Key_O), false},
        {ToolbarControlID::trash, "trash", "Delete", QKeySequence(Qt::Key_Backspace), true},
        {ToolbarControlID::close, "xmark", "Close", QKeySequence(), false},
    }};
    return specs;
}

QString ToolbarRow::ControlSpec::helpText() const
{
    return ShortcutText::labelled(QString::fromLatin1(label), shortcut);
}

ToolbarRow::Layout ToolbarRow::layout(double width, const IslandLayoutMetrics& metrics)
{
    const double control = metrics.toolbarControlSize;
    // A zone is two controls with the icon spacing between them: 24-point controls with 4-point
    // spacing give a 52-point zone.
    const double zoneWidth = 2 * control + metrics.toolbarIconSpacing;
    const double inset = horizontalPadding + metrics.toolbarContentInset;
    const double available = width - 2 * inset;
    // The two gaps share what the zones leave over, never less than the zone spacing: 276
    // available with 52-point zones gives (276 - 156) / 2 = 60.
    const double gap = std::max(metrics.toolbarZoneSpacing, (available - 3 * zoneWidth) / 2);
    const double top = (metrics.toolbarHeight - control) / 2;
    // Where the gaps cannot shrink further the content overflows its padding equally on both sides.
    const double overflow = std::max(0.0, 3 * zoneWidth + 2 * gap - available);

    Layout result;
    double x = inset - overflow / 2;
    for (int zone = 0; zone < 3; ++zone) {
        for (int slot = 0; slot < 2; ++slot) {
            result.controls[size_t(zone * 2 + slot)] = QRectF(x, top, control, control);
            // The icon spacing is added only after the first slot of a zone; the zone's second
            // control is followed by the gap instead.
            x += control + (slot == 0 ? metrics.toolbarIconSpacing : 0);
        }
        // The gap rectangles span the full row height and are where a press starts a window drag.
        if (zone == 0)
            result.leadingGap = QRectF(x, 0, gap, metrics.toolbarHeight);
        else if (zone == 1)
            result.trailingGap = QRectF(x, 0, gap, metrics.toolbarHeight);
        x += zone < 2 ? gap : 0;
    }
    return result;
}

ToolbarRow::ToolbarRow(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Light appearance and extra-small metrics stand in until setTokens and setMetrics bring the
    // real ones.
    m_tokens = IslandThemeTokens::forAppearance(IslandAppearanceStyle::light, false);
    m_metrics = IslandLayoutMetrics::forSize(IslandSize::extraSmall);
    m_hoverPill = new ToolbarHoverPill(this);
    for (const ControlSpec& spec : controlSpecs()) {
        if (spec.controlID == ToolbarControlID::close) {
            CloseToolbarButton::Inputs inputs;
            inputs.controlID = spec.controlID;
            m_closeButton = new CloseToolbarButton(inputs, this);
        } else {
            IslandToolbarIconButton::Inputs inputs;
            inputs.controlID = spec.controlID;
            // Icon controls start disabled; the refresh below keeps them so until an item is
            // selected.
            inputs.enabled = false;
            m_iconButtons.insert(spec.controlID, new IslandToolbarIconButton(inputs, this));
        }
    }
    setFixedHeight(int(std::lround(m_metrics.toolbarHeight)));
    // Inputs are handed out here; positions come from placeControls once the row gets its size.
    refreshControls();
}

ToolbarRow::~ToolbarRow() = default;

QSize ToolbarRow::sizeHint() const
{
    const Layout natural = layout(0, m_metrics);
    return QSize(int(std::ceil(natural.controls.back().right() + horizontalPadding + m_metrics.toolbarContentInset)),
                 int(std::lround(m_metrics.toolbarHeight)));
}

void ToolbarRow::setSelectedItem(const std::optional<ScreenshotItem>& selectedItem)
{
    // Only whether there is a selection matters: switching from one item to another refreshes
    // nothing.
    if (selectedItem.has_value() == m_hasSelectedItem)
        return;
    m_hasSelectedItem = selectedItem.has_value();
    refreshControls();
}

void ToolbarRow::setDismissProgress(double dismissProgress, bool showDismissProgress)
{
    if (dismissProgress == m_dismissProgress && showDismissProgress == m_showDismissProgress)
        return;
    m_dismissProgress = dismissProgress;
    m_showDismissProgress = showDismissProgress;
    refreshControls();
}

void ToolbarRow::setTokens(const IslandThemeTokens& tokens)
{
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    refreshControls();
}

void ToolbarRow::setMetrics(const IslandLayoutMetrics& metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    // New metrics can change the control size and the gaps, so the controls are refreshed before
    // they are placed again.
    setFixedHeight(int(std::lround(metrics.toolbarHeight)));
    refreshControls();
    placeControls();
}

std::optional<ToolbarControlID> ToolbarRow::activeControl() const
{
    // Press beats hover, so the pill stays on a pressed control while the pointer drifts over
    // another.
    return m_pressedControl ? m_pressedControl : m_hoveredControl;
}

void ToolbarRow::updateHover(ToolbarControlID control, bool hovering)
{
    const std::optional<ToolbarControlID> before = m_hoveredControl;
    // An enter replaces the hovered control, but a leave clears it only if it is still that
    // control; a leave from the old control that arrives after the enter of the new one is
    // ignored.
    if (hovering)
        m_hoveredControl = control;
    else if (m_hoveredControl == control)
        m_hoveredControl.reset();
    if (m_hoveredControl != before)
        refreshControls();
}

void ToolbarRow::updatePress(ToolbarControlID control, bool pressed)
{
    const std::optional<ToolbarControlID> before = m_pressedControl;
    // The same rule as for hover: a release from a control other than the pressed one changes
    // nothing.
    if (pressed)
        m_pressedControl = control;
    else if (m_pressedControl == control)
        m_pressedControl.reset();
    if (m_pressedControl != before)
        refreshControls();
}

IslandToolbarIconButton* ToolbarRow::iconButton(ToolbarControlID control) const
{
    // Returns null for close, which is not kept in this map.
    return m_iconButtons.value(control, nullptr);
}

std::function<void()> ToolbarRow::actionFor(ToolbarControlID control) const
{
    switch (control) {
    case ToolbarControlID::copy:
        return m_actions.onCopy;
    case ToolbarControlID::annotate:
        return m_actions.onEdit;
    case ToolbarControlID::share:
        return m_actions.onShare;
    case ToolbarControlID::folder:
        return m_actions.onViewInFolder;
    case ToolbarControlID::trash:
        return m_actions.onTrash;
    case ToolbarControlID::close:
        return m_actions.onClose;
    }
    // Reached only for a value outside the enumeration; the empty function makes a click do
    // nothing.
    return {};
}

void ToolbarRow::refreshControls()
{
    // A control that turns disabled reports the end of its hover and press, which lands here again.
    if (m_isRefreshing) {
        m_refreshAgain = true;
        return;
    }
    m_isRefreshing = true;
    do {
        m_refreshAgain = false;
        const std::optional<ToolbarControlID> active = activeControl();
        // The two callbacks are built once per pass and shared by every control; they call back
        // into this row.
        auto onHoverChanged = [this](ToolbarControlID control, bool hovering) { updateHover(control, hovering); };
        auto onPressChanged = [this](ToolbarControlID control, bool pressed) { updatePress(control, pressed); };
        for (const ControlSpec& spec : controlSpecs()) {
            const auto fillShared = [&](ToolbarControl::SharedInputs& inputs, double hoverScale) {
                inputs.controlID = spec.controlID;
                inputs.helpText = spec.helpText();
                inputs.label = QString::fromLatin1(spec.label);
                inputs.shortcut = spec.shortcut;
                inputs.iconSize = m_metrics.toolbarIconSize;
                inputs.controlSize = m_metrics.toolbarControlSize;
                inputs.baseOpacity = baseOpacity;
                inputs.hoverScale = hoverScale;
                // Only one control is active at a time: the pressed one, else the hovered one.
                inputs.isActiveControl = active == spec.controlID;
                inputs.isPressedControl = m_pressedControl == spec.controlID;
                inputs.interactionColor = m_tokens.toolbarInteractionTint;
                inputs.hoverPillNamespace = m_hoverPill;
                inputs.onHoverChanged = onHoverChanged;
                inputs.onPressChanged = onPressChanged;
            };
            if (spec.controlID == ToolbarControlID::close) {
                CloseToolbarButton::Inputs inputs;
                fillShared(inputs, closeHoverScale);
                inputs.dismissProgress = m_dismissProgress;
                inputs.showDismissProgress = m_showDismissProgress;
                inputs.onClose = m_actions.onClose;
                // In the icons' colour: the secondary one read under 3:1 on the light glass.
                inputs.glyphColor = m_tokens.iconPrimary;
                m_closeButton->setInputs(inputs);
            } else {
                IslandToolbarIconButton::Inputs inputs;
                fillShared(inputs, iconHoverScale);
                inputs.symbol = QString::fromLatin1(spec.symbol);
                // Icon controls are usable only while an item is selected; close is always usable.
                inputs.enabled = m_hasSelectedItem;
                inputs.isDestructive = spec.isDestructive;
                inputs.idleOpacityFloor = m_tokens.iconIdleOpacityFloor;
                inputs.idleColor = m_tokens.iconPrimary;
                inputs.disabledColor = m_tokens.iconSecondary;
                inputs.action = actionFor(spec.controlID);
                // The map holds every control but close since the constructor, so this lookup is
                // never null here.
                m_iconButtons.value(spec.controlID)->setInputs(inputs);
            }
        }
    } while (m_refreshAgain);
    m_isRefreshing = false;
}

void ToolbarRow::placeControls()
{
    const Layout current = currentLayout();
    for (const ControlSpec& spec : controlSpecs()) {
        QWidget* control = spec.controlID == ToolbarControlID::close
                               ? static_cast<QWidget*>(m_closeButton)
                               : static_cast<QWidget*>(m_iconButtons.value(spec.controlID));
        // The position is rounded to whole pixels because widgets are placed on integer
        // coordinates.
        control->move(current.control(spec.controlID).topLeft().toPoint());
    }
    // The pill covers the whole row and is lowered below the controls, so they draw over it; it
    // takes no mouse events.
    m_hoverPill->setGeometry(rect());
    m_hoverPill->lower();
}

void ToolbarRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void ToolbarRow::mousePressEvent(QMouseEvent* event)
{
    const Layout current = currentLayout();
    const QPointF position = event->position();
    // Only a left press on one of the two gaps can start a drag; everything else is ignored and
    // passes on to the parent.
    if (event->button() != Qt::LeftButton
        || !(current.leadingGap.contains(position) || current.trailingGap.contains(position))) {
        event->ignore();
        return;
    }
    // Screen coordinates: the row travels with the island under the pointer.
    m_windowDragStart = event->globalPosition();
    // A press alone is not a drag yet; mouseMoveEvent decides once the pointer has moved far
    // enough.
    m_isWindowDragging = false;
}

void ToolbarRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_windowDragStart || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->globalPosition() - *m_windowDragStart;
    // The minimum distance applies only until the drag starts; after that every move is reported.
    if (!m_isWindowDragging && std::hypot(translation.x(), translation.y()) < windowDragMinimumDistance)
        return;
    m_isWindowDragging = true;
    if (m_actions.onWindowDrag)
        m_actions.onWindowDrag(QSizeF(translation.x(), translation.y()), false);
}

void ToolbarRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_windowDragStart)
        return;
    const QPointF translation = event->globalPosition() - *m_windowDragStart;
    const bool wasDragging = m_isWindowDragging;
    // The drag state is cleared before the final report, so the next press starts afresh.
    m_windowDragStart.reset();
    m_isWindowDragging = false;
    if (wasDragging && m_actions.onWindowDrag)
        m_actions.onWindowDrag(QSizeF(translation.x(), translation.y()), true);
}
