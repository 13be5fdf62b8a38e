/*
 * Builds the colour popover's palette grid and its Custom row, and writes the chosen colours into
 * the editor selection. A swatch applies its colour, turns the state's popover flag off and emits
 * colorChosen. The colour well applies its colour but leaves the popover open. refresh runs at
 * construction and whenever the state's tool style changes; it rings the swatches that match the
 * selected colour and sets the well to that colour.
 */
#include "UI/Editor/Views/TextBar/TextColorPopoverView.h"

#include "Editor/Interaction/EditorSelection.h"
#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Editor/Views/TextBar/TextColorSwatchButton.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/PaletteGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TextColorPopoverView::TextColorPopoverView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TextColorPopoverView"));
    // On its dark panel whatever the appearance: the keyboard's ring, in the text colour, is white.
    QPalette onDark = palette();
    onDark.setColor(QPalette::WindowText, Qt::white);
    setPalette(onDark);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(PaletteGrid::padding, PaletteGrid::padding, PaletteGrid::padding, PaletteGrid::padding);
    stack->setSpacing(PaletteGrid::spacing);

    // PaletteGrid::build fills m_swatches with the swatch buttons, and this lambda runs when a
    // swatch is picked.
    QGridLayout* grid = PaletteGrid::build(this, m_swatches, [this](const QColor& color) {
        m_state.selection().applyColor(color);
        m_state.setShowTextColorPopover(false);
        emit colorChosen();
    });
    // The swatches are named swatch-0, swatch-1 and so on, in list order.
    for (qsizetype index = 0; index < m_swatches.size(); ++index)
        m_swatches[index]->setObjectName(QStringLiteral("swatch-%1").arg(index));
    stack->addLayout(grid);

    m_customRow = new QHBoxLayout;
    m_customRow->setSpacing(PaletteGrid::spacing);
    auto* custom = new QLabel(QStringLiteral("Custom"), this);
    QFont font = custom->font();
    font.setPixelSize(12);
    custom->setFont(font);
    QPalette white = custom->palette();
    // The label is white at 235/255 opacity.
    white.setColor(QPalette::WindowText, QColor(255, 255, 255, 235));
    custom->setPalette(white);
    m_customRow->addWidget(custom);
    m_customRow->addStretch(1);
    m_colorWell = new EditorColorWell(this);
    m_colorWell->setObjectName(QStringLiteral("customColor"));
    AppTooltip::attach(m_colorWell, QStringLiteral("Choose any color"));
    // The well's accessible name is the label's text, so a screen reader announces it as "Custom".
    m_colorWell->setAccessibleName(custom->text());
    // A colour from the panel is applied; the popover stays open.
    connect(m_colorWell, &EditorColorWell::colorPicked, this,
            [this](const QColor& color) { m_state.selection().applyColor(color); });
    m_customRow->addWidget(m_colorWell, 0, Qt::AlignVCenter);
    stack->addLayout(m_customRow);

    // The popover is a window of its own: its tooltips need a host inside it.
    AppTooltipHost::install(this);
    // refresh follows tool style changes, so the rings and the well track a colour however it was
    // changed, including from this popover.
    connect(&m_state.toolStyle(), &EditorStatePart::changed, this, &TextColorPopoverView::refresh);
    refresh();
}

void TextColorPopoverView::refresh()
{
    for (TextColorSwatchButton* swatch : m_swatches) {
        // The accessible checked state mirrors the ring, so a screen reader reports the current
        // colour's swatch as checked.
        swatch->setRinged(EditorSelection::colorsMatch(swatch->color(), m_state.selectedColor()));
        AccessibleControl::of(swatch)->setChecked(swatch->isRinged());
    }
    m_colorWell->setColor(m_state.selectedColor());
}

void TextColorPopoverView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole view is filled with panelFill, black at 235/255 opacity.
    painter.fillRect(rect(), panelFill());
}
