#pragma once

#include "Editor/State/EditorState.h"
#include "UI/Common/AppTooltip.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QList>
#include <QStringList>

// The palette's nine colours as both colour popovers lay them out: swatches in rows of six, each
// column at least 28 points wide, on a panel with 12 points of padding and 10 between its parts.
namespace PaletteGrid {

constexpr int padding = 12;
constexpr int spacing = 10;
constexpr int columns = 6;
constexpr int columnWidth = 28;

// The colour names of the palette, in palette order.
const QStringList& colorNames();

// Makes a swatch of `Swatch` for each palette colour, named in its tooltip, runs `onChosen` with its
// colour on a click, and lays them out in `owner`'s grid.
template <typename Swatch, typename OnChosen>
QGridLayout* build(QWidget* owner, QList<Swatch*>& swatches, OnChosen onChosen)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing);
    const QList<QColor>& palette = EditorState::palette();
    for (qsizetype index = 0; index < palette.size(); ++index) {
        auto* swatch = new Swatch(palette[index], owner);
        AppTooltip::attach(swatch, QStringLiteral("Set color: ") + colorNames().value(index));
        QObject::connect(swatch, &QAbstractButton::clicked, owner,
                         [onChosen, color = palette[index]] { onChosen(color); });
        grid->addWidget(swatch, int(index / columns), int(index % columns), Qt::AlignCenter);
        swatches.append(swatch);
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnMinimumWidth(column, columnWidth);
    return grid;
}

} // namespace PaletteGrid
