/*
 * Builds the colour popover's content and mirrors the editor state into it. Every choice goes
 * straight to ToolbarCommands: a fill preset to applyShapeFillPreset, and a swatch or the colour
 * well to applyColor. Changes to the state's toolStyle, interaction and document parts run
 * refresh. It shows or hides the preset section, marks the active preset and the matching
 * swatches, and sets the well's colour. When the preset section appears or goes, the view resizes
 * itself and emits contentSizeChanged so its popover can follow.
 */
#include "UI/Editor/Views/Toolbar/ColorPopoverView.h"

#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/ArrowKeyRow.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/FillPresetButton.h"
#include "UI/Editor/Views/Toolbar/PaletteGrid.h"
#include "UI/Editor/Views/Toolbar/PaletteSwatchButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarCommands.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int presetSpacing = 8;
constexpr int customSpacing = 10;
constexpr int minimumCustomGap = 8;

// The thin line between the presets and the palette.
class PopoverDivider : public QWidget
{
public:
    // A 1-pixel strip filled through the palette's Window colour, which is white at alpha 33 of
    // 255: a faint line on the dark panel.
    explicit PopoverDivider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setAutoFillBackground(true);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, QColor(255, 255, 255, 33));
        setPalette(colors);
    }
};

} // namespace

ColorPopoverView::ColorPopoverView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("ColorPopoverView"));
    // On its dark panel whatever the appearance: the keyboard's ring, in the text colour, is white.
    QPalette onDark = palette();
    onDark.setColor(QPalette::WindowText, Qt::white);
    setPalette(onDark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(PaletteGrid::padding, PaletteGrid::padding, PaletteGrid::padding, PaletteGrid::padding);
    column->setSpacing(PaletteGrid::spacing);
    // SetFixedSize makes the widget take exactly the layout's size hint, so hiding the preset
    // section shrinks the view rather than leaving a gap.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The presets and their divider share one parent widget, so refresh can hide both with a
    // single setVisible.
    m_presetSection = new QWidget(this);
    auto* presetColumn = new QVBoxLayout(m_presetSection);
    presetColumn->setContentsMargins(0, 0, 0, 0);
    presetColumn->setSpacing(PaletteGrid::spacing);
    auto* presetRow = new QHBoxLayout;
    presetRow->setSpacing(presetSpacing);
    for (const ShapeFillPreset preset :
         {ShapeFillPreset::fill, ShapeFillPreset::transparent, ShapeFillPreset::noFill}) {
        auto* button = new FillPresetButton(preset, m_presetSection);
        // Announced as radio buttons; refresh sets the checked state on the one whose preset is
        // active.
        AccessibleControl::attach(button, QAccessible::RadioButton)->setName(FillPresetButton::title(preset));
        connect(button, &QAbstractButton::clicked, this,
                [this, preset] { ToolbarCommands::applyShapeFillPreset(m_state, preset); });
        presetRow->addWidget(button);
        m_presetButtons.append(button);
    }
    presetRow->addStretch(1);
    // The three buttons are handed over together, as one row, once all are made.
    ArrowKeyRow::attach(QList<QWidget*>(m_presetButtons.begin(), m_presetButtons.end()));
    presetColumn->addLayout(presetRow);
    presetColumn->addWidget(new PopoverDivider(m_presetSection));
    column->addWidget(m_presetSection);

    // build is given m_swatches as well as the callback. refresh later walks that list to ring the
    // swatch of the current colour.
    QGridLayout* grid = PaletteGrid::build(
        this, m_swatches, [this](const QColor& color) { ToolbarCommands::applyColor(m_state, color); });
    // Stretches on both sides centre the grid when the column is wider than it.
    auto* gridRow = new QHBoxLayout;
    gridRow->addStretch(1);
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    column->addLayout(gridRow);

    auto* customRow = new QHBoxLayout;
    customRow->setSpacing(customSpacing);
    auto* custom = new QLabel(QStringLiteral("Custom"), this);
    QFont customFont = custom->font();
    customFont.setPixelSize(12);
    customFont.setWeight(QFont::DemiBold);
    custom->setFont(customFont);
    QPalette customPalette = custom->palette();
    customPalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 199));
    custom->setPalette(customPalette);
    customRow->addWidget(custom, 0, Qt::AlignVCenter);
    // 8 − 10 = −2: this spacing item takes back part of the row's 10-pixel spacing beside the
    // label, so the gap the stretch grows from is set by minimumCustomGap.
    customRow->addSpacing(minimumCustomGap - customSpacing);
    customRow->addStretch(1);
    m_colorWell = new EditorColorWell(this);
    AppTooltip::attach(m_colorWell, QStringLiteral("Choose any color"));
    // The well takes the label's text as its accessible name, so a screen reader announces
    // "Custom".
    m_colorWell->setAccessibleName(custom->text());
    connect(m_colorWell, &EditorColorWell::colorPicked, this,
            [this](const QColor& color) { ToolbarCommands::applyColor(m_state, color); });
    customRow->addWidget(m_colorWell, 0, Qt::AlignVCenter);
    column->addLayout(customRow);

    AppTooltipHost::install(this);
    // The colour and fill, and whether the tool or selected annotation is a shape.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.toolStyle()), static_cast<EditorStatePart*>(&m_state.interaction()),
          static_cast<EditorStatePart*>(&m_state.document())})
        connect(part, &EditorStatePart::changed, this, &ColorPopoverView::refresh);
    refresh();
}

// Black at alpha 230 of 255, about 90% opaque.
QColor ColorPopoverView::panelFill() { return QColor(0, 0, 0, 230); }

QColor ColorPopoverView::panelBorder() { return QColor(255, 255, 255, 31); }

// isVisibleTo(this) asks only whether the section itself is hidden. The answer therefore holds
// while the popover's window is closed, when isVisible would be false.
bool ColorPopoverView::showsFillPresets() const { return m_presetSection->isVisibleTo(this); }

QSize ColorPopoverView::sizeHint() const { return layout()->sizeHint(); }

void ColorPopoverView::refresh()
{
    const bool presets = m_state.showsShapeFillControls();
    // Resizing and emitting only when the answer flips keeps other state changes from resizing the
    // popover. activate settles the layout before adjustSize reads its new hint.
    if (presets != showsFillPresets()) {
        m_presetSection->setVisible(presets);
        layout()->activate();
        adjustSize();
        emit contentSizeChanged();
    }
    const ShapeFillPreset active = m_state.activeShapeFillPreset();
    for (FillPresetButton* button : m_presetButtons) {
        button->setHighlighted(button->preset() == active);
        AccessibleControl::of(button)->setChecked(button->preset() == active);
    }
    const QColor current = m_state.selectedColor();
    for (PaletteSwatchButton* swatch : m_swatches) {
        // colorsMatch, not ==, decides the match, and every swatch is tested, so the ring follows
        // whatever colorsMatch counts as equal.
        swatch->setRinged(ToolbarCommands::colorsMatch(swatch->color(), current));
        AccessibleControl::of(swatch)->setChecked(swatch->isRinged());
    }
    // setColor only changes what the well shows and emits nothing, so this does not apply the
    // colour a second time.
    m_colorWell->setColor(current);
}
