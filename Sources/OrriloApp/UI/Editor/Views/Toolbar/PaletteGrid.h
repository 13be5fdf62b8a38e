#pragma once

#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/ArrowKeyRow.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QList>
#include <QStringList>

#include <algorithm>

// The palette's nine colours as both colour popovers lay them out: swatches in rows of six, each
// column at least 28 points wide, on a panel with 12 points of padding and 10 between its parts.
namespace PaletteGrid {

constexpr int padding = 12;
constexpr int spacing = 10;
constexpr int columns = 6;
constexpr int columnWidth = 28;

// The colour names of the palette, in palette order.
const QStringList& colorNames();

// Makes a swatch of `Swatch` for each palette colour, named in its tooltip and to assistive
// technologies (one of a set of radio buttons, on while it is the current colour), runs `onChosen`
// with its colour on a click, and lays them out in `owner`'s grid. Left and Right move the keyboard
// along a row.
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
        AccessibleControl::attach(swatch, QAccessible::RadioButton)->setName(colorNames().value(index));
        QObject::connect(swatch, &QAbstractButton::clicked, owner,
                         [onChosen, color = palette[index]] { onChosen(color); });
        grid->addWidget(swatch, int(index / columns), int(index % columns), Qt::AlignCenter);
        swatches.append(swatch);
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnMinimumWidth(column, columnWidth);
    for (qsizetype first = 0; first < swatches.size(); first += columns) {
        QList<QWidget*> row;
        for (qsizetype index = first; index < std::min<qsizetype>(first + columns, swatches.size()); ++index)
            row.append(swatches[index]);
        ArrowKeyRow::attach(row);
    }
    return grid;
}

} // namespace PaletteGrid
