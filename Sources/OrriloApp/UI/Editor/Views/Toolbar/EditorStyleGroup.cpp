#include "UI/Editor/Views/Toolbar/EditorStyleGroup.h"

#include "Editor/State/EditorState.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/Toolbar/ColorPopoverView.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/SharedColorPanel.h"
#include "UI/Editor/Views/Toolbar/ThicknessPopoverView.h"
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarThicknessButton.h"

#include <QHBoxLayout>

EditorStyleGroup::EditorStyleGroup(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    m_thicknessButton = new ToolbarThicknessButton(this);
    m_thicknessButton->setObjectName(QStringLiteral("thickness"));
    AppTooltip::attach(m_thicknessButton, QStringLiteral("Adjust stroke thickness"));
    connect(m_thicknessButton, &QAbstractButton::pressed, this,
            [this] { m_thicknessOpenAtPress = m_state.showThicknessPopover(); });
    connect(m_thicknessButton, &QAbstractButton::clicked, this, [this] {
        m_state.setShowThicknessPopover(!m_thicknessOpenAtPress);
        refresh();
    });
    layout->addWidget(m_thicknessButton, 0, Qt::AlignVCenter);

    m_colorButton = new ToolbarColorSwatchButton(this);
    m_colorButton->setObjectName(QStringLiteral("color"));
    AppTooltip::attach(m_colorButton, QStringLiteral("Color"));
    connect(m_colorButton, &QAbstractButton::pressed, this,
            [this] { m_colorOpenAtPress = m_state.showColorPopover(); });
    connect(m_colorButton, &QAbstractButton::clicked, this, [this] {
        m_state.setShowColorPopover(!m_colorOpenAtPress);
        refresh();
    });
    layout->addWidget(m_colorButton, 0, Qt::AlignVCenter);

    connect(&m_state, &EditorState::changed, this, &EditorStyleGroup::refresh);
    refresh();
}

EditorStyleGroup::~EditorStyleGroup()
{
    delete m_thicknessPopover;
    delete m_colorPopover;
}

void EditorStyleGroup::refresh()
{
    m_thicknessButton->setVisible(m_state.showToolbarThicknessControl());
    m_thicknessButton->setLineWidth(m_state.lineWidth());
    m_thicknessButton->setSelected(m_state.showThicknessPopover());
    m_colorButton->setColor(m_state.selectedColor());
    m_colorButton->setSelected(m_state.showColorPopover());
    syncThicknessPopover();
    syncColorPopover();
}

void EditorStyleGroup::showPopover(Popover& popover, QWidget* anchor)
{
    // A window of its own: it takes the editor's look.
    popover.window()->setPalette(window()->palette());
    popover.fitContent();
    // The popover covers what the control's tooltip would point at.
    AppTooltip::dismiss(anchor);
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    popover.show(anchorRect, Popover::Edge::minY);
}

void EditorStyleGroup::syncThicknessPopover()
{
    const bool wanted = m_state.showThicknessPopover() && m_thicknessButton->isVisible() && window()->isVisible();
    if (!wanted) {
        if (m_thicknessPopover)
            m_thicknessPopover->performClose();
        return;
    }
    if (!m_thicknessPopover) {
        m_thicknessPopover = new Popover;
        m_thicknessPopover->setTransient(true);
        m_thicknessPopover->setTitle(QStringLiteral("Stroke thickness"));
        m_thicknessView = new ThicknessPopoverView(m_state);
        m_thicknessPopover->setContentWidget(m_thicknessView);
        connect(m_thicknessPopover, &Popover::didClose, this, [this] { m_state.setShowThicknessPopover(false); });
    }
    if (!m_thicknessPopover->isShown())
        showPopover(*m_thicknessPopover, m_thicknessButton);
}

void EditorStyleGroup::syncColorPopover()
{
    const bool wanted = m_state.showColorPopover() && window()->isVisible();
    if (!wanted) {
        if (m_colorPopover)
            m_colorPopover->performClose();
        return;
    }
    if (!m_colorPopover) {
        m_colorPopover = new Popover;
        m_colorPopover->setTransient(true);
        m_colorPopover->setTitle(QStringLiteral("Color"));
        m_colorPopover->setPanelColors(ColorPopoverView::panelFill(), ColorPopoverView::panelBorder());
        m_colorView = new ColorPopoverView(m_state);
        m_colorPopover->setContentWidget(m_colorView);
        connect(m_colorPopover, &Popover::didClose, this, [this] { m_state.setShowColorPopover(false); });
        SharedColorPanel::shared().keepWithPopover(m_colorPopover, m_colorView->colorWell());
        // The fill presets come and go with the tool: the popover follows its content's size.
        connect(m_colorView, &ColorPopoverView::contentSizeChanged, this, [this] {
            if (m_colorPopover->isShown())
                showPopover(*m_colorPopover, m_colorButton);
        });
    }
    if (!m_colorPopover->isShown())
        showPopover(*m_colorPopover, m_colorButton);
}
