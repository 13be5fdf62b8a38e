/*
 * Builds the toolbar row and keeps its tool buttons in step with the editor state. The constructor
 * lays out the row in order: the tool buttons, a divider, the style group in a holder of minimum
 * width, then the action divider and action group, which start hidden. Clicking a tool button
 * calls press, which runs the matching ToolbarCommands toggle and then refreshes. Refresh also
 * runs whenever the interaction or tool-style part emits changed, and it sets each button's
 * selected and accessible checked state from isSelected. The static title, tooltip and shortcut
 * helpers go through EditorToolDescriptions, except where the two rectangle buttons are spelled
 * out by hand.
 */
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/Toolbar/EditorStyleGroup.h"
#include "UI/Editor/Views/Toolbar/EditorToolDescriptions.h"
#include "UI/Editor/Views/Toolbar/ToolbarCommands.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarZoneDivider.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// These are the gaps between tool buttons and between action controls. The outer bar itself uses
// zero spacing, so the dividers set their own separation.
constexpr int toolSpacing = 3;
constexpr int actionSpacing = 1;

// This list sets the toolbar order. m_toolButtons is appended in the same order, so toolButton
// finds a widget by the button's index here.
const QList<EditorToolbar::ToolButton>& allToolButtons()
{
    using B = EditorToolbar::ToolButton;
    static const QList<B> buttons{
        B::outlineRectangle, B::filledRectangle, B::ellipse, B::line, B::arrow, B::text, B::pen, B::crop};
    return buttons;
}

// Gives the tool a button selects directly. The rectangle and ellipse buttons give nullopt because
// press, title, tooltip and shortcut handle them case by case. Callers dereference the result only
// in their default branches, which those three never reach.
std::optional<EditorTool> plainTool(EditorToolbar::ToolButton button)
{
    using B = EditorToolbar::ToolButton;
    switch (button) {
    case B::line:
        return EditorTool::line;
    case B::arrow:
        return EditorTool::arrow;
    case B::text:
        return EditorTool::text;
    case B::pen:
        return EditorTool::pen;
    case B::crop:
        return EditorTool::crop;
    case B::outlineRectangle:
    case B::filledRectangle:
    case B::ellipse:
        break;
    }
    return std::nullopt;
}

// The bar's translucent material over the window background.
QColor materialColor(const QPalette& palette)
{
    // Over a dark palette this is an almost clear white (alpha 15 of 255). Over a light palette it
    // is a much denser one (alpha 140).
    return EditorViewColors::isDark(palette) ? QColor(255, 255, 255, 15) : QColor(255, 255, 255, 140);
}

} // namespace

EditorToolbar::EditorToolbar(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("EditorToolbar"));
    // With a fixed height and a fixed size policy, the bar takes its natural width from the
    // layout's size hint instead of stretching with its parent.
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* bar = new QHBoxLayout(this);
    // The bar has horizontal padding only; each item is centred vertically by its own
    // AlignVCenter.
    bar->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    bar->setSpacing(0);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(toolSpacing);
    buildToolGroup(tools);
    bar->addLayout(tools);
    bar->addWidget(new ToolbarZoneDivider(this), 0, Qt::AlignVCenter);

    // The style group keeps at least its minimum width, its controls at the leading edge.
    auto* styleHolder = new QWidget(this);
    styleHolder->setMinimumWidth(styleGroupMinimumWidth);
    auto* styleLayout = new QHBoxLayout(styleHolder);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    m_styleGroup = new EditorStyleGroup(state, styleHolder);
    styleLayout->addWidget(m_styleGroup, 0, Qt::AlignLeft | Qt::AlignVCenter);
    styleLayout->addStretch(1);
    bar->addWidget(styleHolder);

    m_actionDivider = new ToolbarZoneDivider(this);
    bar->addWidget(m_actionDivider, 0, Qt::AlignVCenter);
    m_actionGroup = new QWidget(this);
    m_actionGroupLayout = new QHBoxLayout(m_actionGroup);
    m_actionGroupLayout->setContentsMargins(0, 0, 0, 0);
    m_actionGroupLayout->setSpacing(actionSpacing);
    // Filtering the group's child events lets callers fill actionGroupLayout from outside and have
    // the group and its divider appear on their own (see eventFilter).
    m_actionGroup->installEventFilter(this);
    bar->addWidget(m_actionGroup);
    // Both start hidden because the group begins with no controls.
    m_actionDivider->setVisible(false);
    m_actionGroup->setVisible(false);

    // The tool buttons show the tool, and for the rectangles whether shapes are filled.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.interaction()), static_cast<EditorStatePart*>(&m_state.toolStyle())})
        connect(part, &EditorStatePart::changed, this, &EditorToolbar::refresh);
    // The first sync shows the current tool before any changed signal arrives.
    refresh();
}

void EditorToolbar::buildToolGroup(QHBoxLayout* layout)
{
    for (const ToolButton button : allToolButtons()) {
        // This divider goes before the pen, so it separates the first six buttons from the pen and
        // crop.
        if (button == ToolButton::pen)
            layout->addWidget(new ToolbarZoneDivider(this), 0, Qt::AlignVCenter);
        auto* widget = new ToolbarIconButton(symbolName(button), ToolbarIconTone::primary, this);
        widget->setObjectName(QStringLiteral("tool-") + symbolName(button));
        AppTooltip::attach(widget, tooltip(button));
        // A toggle to assistive technologies: on while its tool is the active one.
        AccessibleControl::attach(widget, QAccessible::CheckBox)->setName(title(button), shortcut(button));
        // The button is captured by value, so each lambda presses its own button.
        connect(widget, &QAbstractButton::clicked, this, [this, button] { press(button); });
        layout->addWidget(widget, 0, Qt::AlignVCenter);
        // Appended in allToolButtons order, which the index lookup in toolButton depends on.
        m_toolButtons.append(widget);
    }
}

ToolbarIconButton* EditorToolbar::toolButton(ToolButton button) const
{
    // Every enumerator is in allToolButtons, so indexOf finds it. QList::value would give nullptr
    // for an index out of range.
    return m_toolButtons.value(allToolButtons().indexOf(button));
}

QString EditorToolbar::symbolName(ToolButton button)
{
    switch (button) {
    case ToolButton::outlineRectangle:
        return QStringLiteral("square");
    case ToolButton::filledRectangle:
        return QStringLiteral("square.fill");
    case ToolButton::ellipse:
        return QStringLiteral("circle");
    case ToolButton::line:
        return QStringLiteral("line.diagonal");
    case ToolButton::arrow:
        return QStringLiteral("arrow.up.right");
    case ToolButton::text:
        return QStringLiteral("textformat");
    case ToolButton::pen:
        return QStringLiteral("pencil.tip");
    case ToolButton::crop:
        return QStringLiteral("crop");
    }
    return QString();
}

QString EditorToolbar::tooltip(ToolButton button)
{
    switch (button) {
    case ToolButton::outlineRectangle:
        // Only the outline rectangle names the R shortcut. The filled rectangle shares the
        // rectangle tool but has no key, so its tooltip gives none.
        return QStringLiteral("Tool: Outline Rectangle \u2022 Shortcut: R");
    case ToolButton::filledRectangle:
        return QStringLiteral("Tool: Filled Rectangle");
    case ToolButton::ellipse:
        return EditorToolDescriptions::toolHelp(EditorTool::ellipse);
    default:
        // plainTool has a value here, since the three shape buttons are matched above.
        return EditorToolDescriptions::toolHelp(*plainTool(button));
    }
}

QString EditorToolbar::title(ToolButton button)
{
    switch (button) {
    case ToolButton::outlineRectangle:
        return QStringLiteral("Outline Rectangle");
    case ToolButton::filledRectangle:
        return QStringLiteral("Filled Rectangle");
    case ToolButton::ellipse:
        return EditorToolDescriptions::toolDisplayTitle(EditorTool::ellipse);
    default:
        return EditorToolDescriptions::toolDisplayTitle(*plainTool(button));
    }
}

QKeySequence EditorToolbar::shortcut(ToolButton button)
{
    switch (button) {
    case ToolButton::outlineRectangle:
        // For example, the rectangle's letter 'R' becomes the one-key sequence "R".
        return QKeySequence(QString(EditorToolDescriptions::shortcutLetter(EditorTool::rectangle)));
    case ToolButton::filledRectangle:
        // An empty key sequence: the filled rectangle has no key of its own.
        return {};
    case ToolButton::ellipse:
        return QKeySequence(QString(EditorToolDescriptions::shortcutLetter(EditorTool::ellipse)));
    default:
        return QKeySequence(QString(EditorToolDescriptions::shortcutLetter(*plainTool(button))));
    }
}

void EditorToolbar::press(ToolButton button)
{
    switch (button) {
    case ToolButton::outlineRectangle:
        // The outline rectangle and the ellipse share the outline-shape toggle, each with its own
        // tool. The filled rectangle has a dedicated command.
        ToolbarCommands::toggleOutlineShape(m_state, EditorTool::rectangle);
        break;
    case ToolButton::filledRectangle:
        ToolbarCommands::toggleFilledRectangle(m_state);
        break;
    case ToolButton::ellipse:
        ToolbarCommands::toggleOutlineShape(m_state, EditorTool::ellipse);
        break;
    default:
        ToolbarCommands::toggleTool(m_state, *plainTool(button));
        break;
    }
    // The buttons are refreshed directly here, in addition to the refresh driven by the state
    // parts' changed signals.
    refresh();
}

bool EditorToolbar::isSelected(ToolButton button, const EditorState& state)
{
    switch (button) {
    case ToolButton::outlineRectangle:
        // The two rectangle buttons ask the state which variant is on. The other buttons compare
        // against the current tool.
        return state.isOutlineRectangleToolSelected();
    case ToolButton::filledRectangle:
        return state.isFilledRectangleToolSelected();
    case ToolButton::ellipse:
        return state.tool() == EditorTool::ellipse;
    default:
        // Comparing the current tool with an optional is false for nullopt, which the default
        // branch never receives anyway.
        return state.tool() == plainTool(button);
    }
}

// The first button in toolbar order that reports selected wins. The result is empty when none
// does.
QString EditorToolbar::selectedTitle(const EditorState& state)
{
    for (const ToolButton button : allToolButtons())
        if (isSelected(button, state))
            return title(button);
    return {};
}

void EditorToolbar::refresh()
{
    // The visual selection and the accessible checked state come from the same isSelected test, so
    // they cannot disagree.
    for (const ToolButton button : allToolButtons()) {
        toolButton(button)->setSelected(isSelected(button, m_state));
        AccessibleControl::of(toolButton(button))->setChecked(isSelected(button, m_state));
    }
}

bool EditorToolbar::event(QEvent* event)
{
    // The material, border and bottom-line colours all derive from the palette, so a palette
    // change must repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
    return QWidget::event(event);
}

bool EditorToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The action group and its divider show once the group holds a control.
    if (watched == m_actionGroup && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
        // Queued so the check runs after the child add or remove has finished and the layout's
        // item count reflects it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // This counts layout items, not child objects, so only controls placed in the
                // layout make the group and divider visible.
                const bool hasControls = m_actionGroupLayout->count() > 0;
                m_actionDivider->setVisible(hasControls);
                m_actionGroup->setVisible(hasControls);
            },
            Qt::QueuedConnection);
    }
    // The filter never consumes the event; it only observes.
    return QWidget::eventFilter(watched, event);
}

void EditorToolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect());
    painter.fillPath(ContinuousRoundedRect::path(bar, cornerRadius), materialColor(palette()));
    // The stroke is inset by half a pixel and the radius cut by 0.5. That keeps the 1-pixel pen
    // wholly inside the bar and concentric with the fill.
    painter.strokePath(ContinuousRoundedRect::path(bar.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5),
                       QPen(EditorViewColors::primary(palette(), 0.08), 1));
    // This is a half-pixel line along the bottom, inset 1 pixel at each end. On a bar 300 wide it
    // spans x 1 to 299 at y 33.5 (bar height 34).
    painter.fillRect(QRectF(1, bar.height() - 0.5, bar.width() - 2, 0.5), EditorViewColors::primary(palette(), 0.12));
}
