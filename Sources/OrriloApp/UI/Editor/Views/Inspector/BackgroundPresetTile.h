#pragma once

#include "Editor/Model/EditorBackgroundPreset.h"

#include <QAbstractButton>

// One background preset in the inspector's grids: a rounded square filled with the preset's
// gradient (or solid colour), framed in the accent colour while it is the selected preset.
class BackgroundPresetTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 56;
    static constexpr double cornerRadius = 10;
    static constexpr double selectedStrokeWidth = 3;

    BackgroundPresetTile(const EditorBackgroundPreset& preset, QWidget* parent = nullptr);

    const EditorBackgroundPreset& preset() const { return m_preset; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorBackgroundPreset m_preset;
    bool m_isSelected = false;
};
