#pragma once

#include <QList>
#include <QWidget>

class BackgroundPresetTile;
class EditorState;
class InspectorCheckBox;
class InspectorSettingRow;
class QGraphicsOpacityEffect;
class QGridLayout;
class QLabel;

// The background inspector: switches for the background and its automatic style, the padding,
// radius and shadow sliders (disabled while the style is automatic), and the gradient and solid
// presets. It owns no state: it shows the editor's background settings and writes them back.
class BackgroundInspectorPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr int spacing = 10;
    static constexpr double cornerRadius = 14;
    static constexpr double disabledOpacity = 0.52;
    static constexpr int gridColumns = 4;
    static constexpr int gridSpacing = 10;

    explicit BackgroundInspectorPanel(EditorState& state, QWidget* parent = nullptr);

    InspectorCheckBox* backgroundToggle() const { return m_backgroundToggle; }
    InspectorCheckBox* automaticToggle() const { return m_automaticToggle; }
    InspectorSettingRow* paddingRow() const { return m_padding; }
    InspectorSettingRow* radiusRow() const { return m_radius; }
    InspectorSettingRow* shadowRow() const { return m_shadow; }
    QWidget* sliderGroup() const { return m_sliderGroup; }
    double sliderGroupOpacity() const;
    const QList<BackgroundPresetTile*>& gradientTiles() const { return m_gradientTiles; }
    const QList<BackgroundPresetTile*>& solidTiles() const { return m_solidTiles; }
    BackgroundPresetTile* tile(int presetID) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeGrid(const QList<BackgroundPresetTile*>& tiles);
    static void nameTile(BackgroundPresetTile* tile);
    QLabel* makeCaption(const QString& text);
    QWidget* makeDivider(int verticalPadding);
    void choosePreset(int presetID);
    void refresh();

    EditorState& m_state;
    InspectorCheckBox* m_backgroundToggle = nullptr;
    InspectorCheckBox* m_automaticToggle = nullptr;
    QWidget* m_sliderGroup = nullptr;
    QGraphicsOpacityEffect* m_sliderGroupFade = nullptr;
    InspectorSettingRow* m_padding = nullptr;
    InspectorSettingRow* m_radius = nullptr;
    InspectorSettingRow* m_shadow = nullptr;
    QList<BackgroundPresetTile*> m_gradientTiles;
    QList<BackgroundPresetTile*> m_solidTiles;
};
