/*
 * Builds the background inspector as one column: the background switch, the automatic switch, a
 * group of padding, radius and shadow sliders, and grids of gradient and solid preset tiles. Every
 * control writes straight to EditorState. refresh() reads everything back, at construction and
 * whenever the state's document part changes, so the widgets follow the state rather than their
 * own clicks. Choosing a tile also turns the background on. The panel paints its own rounded
 * background and outline.
 */
#include "UI/Editor/Views/Inspector/BackgroundInspectorPanel.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/ArrowKeyRow.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/Inspector/BackgroundPresetName.h"
#include "UI/Editor/Views/Inspector/BackgroundPresetTile.h"
#include "UI/Editor/Views/Inspector/InspectorCheckBox.h"
#include "UI/Editor/Views/Inspector/InspectorSettingRow.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A hairline in the primary colour, as the platform's dividers.
class InspectorDivider : public QWidget
{
public:
    explicit InspectorDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        // 12% of the text colour's alpha, so the line follows the light or dark palette.
        line.setAlphaF(line.alphaF() * 0.12f);
        painter.fillRect(rect(), line);
    }
};

} // namespace

BackgroundInspectorPanel::BackgroundInspectorPanel(EditorState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("BackgroundInspectorPanel"));
    // The background comes from paintEvent's rounded shape, not from a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    // The background switch, pushed to the leading edge.
    auto* backgroundRow = new QHBoxLayout;
    m_backgroundToggle = new InspectorCheckBox(QStringLiteral("Background"), 13, this);
    m_backgroundToggle->setObjectName(QStringLiteral("backgroundToggle"));
    AppTooltip::attach(m_backgroundToggle, QStringLiteral("Enable background"));
    // clicked fires only for the user, not for setChecked in refresh(), so reading the state back
    // never writes it again.
    connect(m_backgroundToggle, &QAbstractButton::clicked, this,
            [this](bool checked) { m_state.setBackgroundEnabled(checked); });
    backgroundRow->addWidget(m_backgroundToggle);
    backgroundRow->addStretch(1);
    stack->addLayout(backgroundRow);

    m_automaticToggle = new InspectorCheckBox(QStringLiteral("Automatic"), 12, this);
    m_automaticToggle->setObjectName(QStringLiteral("automaticToggle"));
    m_automaticToggle->setDetail(QStringLiteral("Auto-tune padding, radius, and shadow for the current image."));
    connect(m_automaticToggle, &QAbstractButton::clicked, this,
            [this](bool checked) { m_state.setBackgroundAutoStyleEnabled(checked); });
    stack->addWidget(m_automaticToggle);

    m_sliderGroup = new QWidget(this);
    m_sliderGroup->setObjectName(QStringLiteral("sliderGroup"));
    auto* sliders = new QVBoxLayout(m_sliderGroup);
    sliders->setContentsMargins(0, 0, 0, 0);
    sliders->setSpacing(spacing);
    EditorState* editor = &m_state;
    m_padding = new InspectorSettingRow(
        QStringLiteral("Padding"), [editor] { return editor->canvasPadding(); },
        [editor](double value) { editor->setCanvasPadding(value); }, 8, 360, 1, m_sliderGroup);
    sliders->addWidget(m_padding);
    auto* sideBySide = new QHBoxLayout;
    sideBySide->setSpacing(spacing);
    m_radius = new InspectorSettingRow(
        QStringLiteral("Radius"), [editor] { return editor->contentCornerRadius(); },
        [editor](double value) { editor->setContentCornerRadius(value); }, 0, 56, 1, m_sliderGroup);
    m_shadow = new InspectorSettingRow(
        QStringLiteral("Shadow"), [editor] { return editor->contentShadowAmount(); },
        [editor](double value) { editor->setContentShadowAmount(value); }, 0, 1, 0.01, m_sliderGroup);
    sideBySide->addWidget(m_radius, 1);
    sideBySide->addWidget(m_shadow, 1);
    sliders->addLayout(sideBySide);
    // Dims the sliders while the automatic style is on; the effect stays on the group and only its
    // opacity changes.
    m_sliderGroupFade = new QGraphicsOpacityEffect(m_sliderGroup);
    m_sliderGroup->setGraphicsEffect(m_sliderGroupFade);
    stack->addWidget(m_sliderGroup);

    stack->addWidget(makeDivider(4));
    stack->addWidget(makeCaption(QStringLiteral("Gradient")));
    // Tiles are made in the presets' order, and that order sets their place in the grid.
    for (const EditorBackgroundPreset& preset : EditorState::gradientBackgroundPresets()) {
        auto* tile = new BackgroundPresetTile(preset, this);
        AppTooltip::attach(tile, QStringLiteral("Select gradient preset"));
        m_gradientTiles.append(tile);
        nameTile(tile);
    }
    stack->addWidget(makeGrid(m_gradientTiles));

    const QList<EditorBackgroundPreset> solids = EditorState::solidBackgroundPresets();
    // The gradient section is always added, even with no presets; the solids' divider, caption and
    // grid are added only when there are solid presets.
    if (!solids.isEmpty()) {
        stack->addWidget(makeDivider(2));
        stack->addWidget(makeCaption(QStringLiteral("Solids")));
        for (const EditorBackgroundPreset& preset : solids) {
            auto* tile = new BackgroundPresetTile(preset, this);
            AppTooltip::attach(tile, QStringLiteral("Select solid color"));
            m_solidTiles.append(tile);
            nameTile(tile);
        }
        stack->addWidget(makeGrid(m_solidTiles));
    }
    for (BackgroundPresetTile* tile : m_gradientTiles + m_solidTiles)
        connect(tile, &QAbstractButton::clicked, this, [this, id = tile->preset().id] { choosePreset(id); });

    // Filled once now; after that only changes of the document part bring the controls up to date.
    connect(&m_state.document(), &EditorStatePart::changed, this, &BackgroundInspectorPanel::refresh);
    refresh();
}

void BackgroundInspectorPanel::nameTile(BackgroundPresetTile* tile)
{
    // The tiles show colours only: a screen reader names them by their colours, as one of a set of
    // radio buttons.
    AccessibleControl::attach(tile, QAccessible::RadioButton)->setName(BackgroundPresetName::of(tile->preset()));
}

QLabel* BackgroundInspectorPanel::makeCaption(const QString& text)
{
    auto* caption = new QLabel(text, this);
    QFont font = caption->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    caption->setFont(font);
    // The caption's text is kept at 55% of its parent's primary colour, and set again when the
    // palette changes.
    EditorViewColors::tintWithPrimary(caption, 0.55);
    return caption;
}

QWidget* BackgroundInspectorPanel::makeDivider(int verticalPadding)
{
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    layout->addWidget(new InspectorDivider(holder));
    return holder;
}

QWidget* BackgroundInspectorPanel::makeGrid(const QList<BackgroundPresetTile*>& tiles)
{
    auto* holder = new QWidget(this);
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(gridSpacing);
    grid->setVerticalSpacing(gridSpacing);
    // Fixed minimum column widths keep the grid's width the same when it holds fewer tiles than
    // columns or ends in a short row.
    for (int column = 0; column < gridColumns; ++column)
        grid->setColumnMinimumWidth(column, BackgroundPresetTile::side);
    QList<QWidget*> row;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        tiles[i]->setParent(holder);
        // Tiles fill rows left to right: with 4 columns, index 6 goes to row 1, column 2.
        grid->addWidget(tiles[i], int(i / gridColumns), int(i % gridColumns));
        row.append(tiles[i]);
        // Each grid row becomes its own arrow-key group; the check on the last index closes a
        // short final row. An empty list makes no group.
        if (row.size() == gridColumns || i + 1 == tiles.size()) {
            ArrowKeyRow::attach(row);
            row.clear();
        }
    }
    // Equal stretches on both sides centre the grid in the panel's width.
    centring->addStretch(1);
    centring->addLayout(grid);
    centring->addStretch(1);
    return holder;
}

BackgroundPresetTile* BackgroundInspectorPanel::tile(int presetID) const
{
    // A linear search over both lists; null when no tile has the id.
    for (BackgroundPresetTile* tile : m_gradientTiles + m_solidTiles)
        if (tile->preset().id == presetID)
            return tile;
    return nullptr;
}

double BackgroundInspectorPanel::sliderGroupOpacity() const { return m_sliderGroupFade->opacity(); }

void BackgroundInspectorPanel::choosePreset(int presetID)
{
    m_state.setSelectedBackgroundPresetID(presetID);
    // Picking a tile while the background is off turns it on, so the choice can be seen.
    if (!m_state.backgroundEnabled())
        m_state.setBackgroundEnabled(true);
}

void BackgroundInspectorPanel::refresh()
{
    m_backgroundToggle->setChecked(m_state.backgroundEnabled());
    m_automaticToggle->setChecked(m_state.backgroundAutoStyleEnabled());
    const bool automatic = m_state.backgroundAutoStyleEnabled();
    // While automatic, the sliders take no input and are dimmed to disabledOpacity, but their
    // values are still refreshed so the automatic settings show.
    m_sliderGroup->setEnabled(!automatic);
    m_sliderGroupFade->setOpacity(automatic ? disabledOpacity : 1.0);
    m_padding->refresh();
    m_radius->refresh();
    m_shadow->refresh();
    for (BackgroundPresetTile* tile : m_gradientTiles + m_solidTiles) {
        // A tile is selected only when its id equals the state's; when no preset has that id, none
        // is.
        tile->setSelected(tile->preset().id == m_state.selectedBackgroundPresetID());
        // Screen readers are told the same selection, as a checked radio button.
        AccessibleControl::of(tile)->setChecked(tile->isSelected());
    }
}

void BackgroundInspectorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the 1-pixel outline falls on whole pixels and is not clipped at
    // the widget's edges.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousRoundedRect::path(panel, cornerRadius);
    // The platform's control background: white in the light appearance, near black in the dark.
    painter.fillPath(shape, palette().color(QPalette::Base));
    QColor stroke = palette().color(QPalette::WindowText);
    // The outline is 8% of the text colour, fainter than the dividers' 12%.
    stroke.setAlphaF(stroke.alphaF() * 0.08f);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);
}
