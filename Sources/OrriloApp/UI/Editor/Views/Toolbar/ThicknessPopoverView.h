#pragma once

#include <QString>
#include <QWidget>

class EditorState;
class QLabel;
class QSlider;
class ThicknessPreview;

// The thickness popover's content: a slider over the stroke width from 1 to 20 (continuous), and
// below it a preview dot and the width in whole pixels. A slider drag is one undo step: the drag's
// start and end tell the editor, which records a snapshot only at the drag's first change. A run of
// arrow presses on the slider is one step in the same way.
class ThicknessPopoverView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double minimumWidth = 1;
    static constexpr double maximumWidth = 20;
    static constexpr int sliderWidth = 122;
    // The slider steps in hundredths of a point, so widths between whole numbers are kept.
    static constexpr int sliderSteps = 100;

    explicit ThicknessPopoverView(EditorState& state, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    ThicknessPreview* preview() const { return m_preview; }
    QLabel* widthLabel() const { return m_label; }

    // The width rounded to a whole number, halves away from zero, followed by " px".
    static QString widthLabelText(double lineWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isSliderKey(int key);
    void endKeyRun();
    void refresh();
    void sliderEditingChanged(bool editing);

    EditorState& m_state;
    QSlider* m_slider = nullptr;
    ThicknessPreview* m_preview = nullptr;
    QLabel* m_label = nullptr;
    bool m_keyRun = false;
};
