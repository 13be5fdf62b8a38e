/*
 * Lays out the stroke-thickness and colour buttons and opens their popovers from the editor state.
 * Each button toggles a state flag through PopoverToggle. refresh runs on any change of the tool
 * style, panels, interaction or document part. It copies the state into both buttons, then syncs
 * each popover to its flag. The popovers and their views are made on first use, and closing a
 * popover by other means writes its flag back to false.
 */
#include "UI/Editor/Views/Toolbar/EditorStyleGroup.h"

#include "Editor/State/EditorState.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/PopoverToggle.h"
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
    m_thicknessButton->setAccessibleName(QStringLiteral("Adjust stroke thickness"));
    PopoverToggle::attach(
        m_thicknessButton, [this] { return m_state.showThicknessPopover(); },
        [this](bool open) { m_state.setShowThicknessPopover(open); }, [this] { refresh(); });
    layout->addWidget(m_thicknessButton, 0, Qt::AlignVCenter);

    m_colorButton = new ToolbarColorSwatchButton(this);
    m_colorButton->setObjectName(QStringLiteral("color"));
    AppTooltip::attach(m_colorButton, QStringLiteral("Color"));
    m_colorButton->setAccessibleName(QStringLiteral("Color"));
    PopoverToggle::attach(
        m_colorButton, [this] { return m_state.showColorPopover(); },
        [this](bool open) { m_state.setShowColorPopover(open); }, [this] { refresh(); });
    layout->addWidget(m_colorButton, 0, Qt::AlignVCenter);

    // The style controls show the style, their popovers, and the tool or selected annotation they style.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.toolStyle()), static_cast<EditorStatePart*>(&m_state.panels()),
          static_cast<EditorStatePart*>(&m_state.interaction()), static_cast<EditorStatePart*>(&m_state.document())})
        connect(part, &EditorStatePart::changed, this, &EditorStyleGroup::refresh);
    refresh();
}

EditorStyleGroup::~EditorStyleGroup()
{
    // The popovers are made lazily in the sync methods and freed only here. Deleting a null
    // pointer does nothing, so a popover never opened needs no check.
    delete m_thicknessPopover;
    delete m_colorPopover;
}

void EditorStyleGroup::refresh()
{
    // The buttons are updated before the sync calls, because syncThicknessPopover reads the
    // visibility set on this line.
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
    PopoverToggle::showAt(popover, anchor);
}

void EditorStyleGroup::syncThicknessPopover()
{
    // Wanted only while its flag is set, its button is shown and the editor window is visible. A
    // tool with no thickness control, or a hidden window, closes the popover even while the flag
    // stays set.
    const bool wanted = m_state.showThicknessPopover() && m_thicknessButton->isVisible() && window()->isVisible();
    // A false return leaves nothing to show, so the rest is skipped.
    if (!PopoverToggle::closeUnlessWanted(m_thicknessPopover, wanted))
        return;
    if (!m_thicknessPopover) {
        // Created on the first wanted opening and reused afterwards. The close callback clears the
        // flag, so the button's selected look follows a popover closed outside this class.
        m_thicknessView = new ThicknessPopoverView(m_state);
        m_thicknessPopover = PopoverToggle::create(QStringLiteral("Stroke thickness"), m_thicknessView, this,
                                                   [this] { m_state.setShowThicknessPopover(false); });
    }
    // Showing only when not already shown keeps each refresh from placing an open popover again.
    if (!m_thicknessPopover->isShown())
        showPopover(*m_thicknessPopover, m_thicknessButton);
}

void EditorStyleGroup::syncColorPopover()
{
    // Unlike the thickness popover, this one does not depend on its button's visibility; nothing
    // here hides the colour button.
    const bool wanted = m_state.showColorPopover() && window()->isVisible();
    if (!PopoverToggle::closeUnlessWanted(m_colorPopover, wanted))
        return;
    if (!m_colorPopover) {
        m_colorView = new ColorPopoverView(m_state);
        m_colorPopover = PopoverToggle::create(QStringLiteral("Color"), m_colorView, this,
                                               [this] { m_state.setShowColorPopover(false); });
        m_colorPopover->setPanelColors(ColorPopoverView::panelFill(), ColorPopoverView::panelBorder());
        SharedColorPanel::shared().keepWithPopover(m_colorPopover, m_colorView->colorWell());
        // The fill presets come and go with the tool: the popover follows its content's size.
        connect(m_colorView, &ColorPopoverView::contentSizeChanged, this, [this] {
            // A closed popover is left alone here and takes its content's new size when it is next
            // shown.
            if (m_colorPopover->isShown())
                showPopover(*m_colorPopover, m_colorButton);
        });
    }
    if (!m_colorPopover->isShown())
        showPopover(*m_colorPopover, m_colorButton);
}
