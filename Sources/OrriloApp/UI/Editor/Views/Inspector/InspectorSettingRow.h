#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

// One labelled slider row of the background inspector: the title, then a continuous slider over a
// closed range that shows the stored value and writes each value the user picks straight back.
// From the keyboard it moves in steps of `step`: Left and Right (Down and Up) one step, Page Down
// and Page Up ten, Home and End to the ends; a screen reader hears the value rounded to the step.
class InspectorSettingRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int titleWidth = 58;
    static constexpr int spacing = 8;
    // Slider positions per row: fine enough to be continuous to the eye.
    static constexpr int sliderSteps = 10000;
    // Steps of a page key.
    static constexpr int pageSteps = 10;

    InspectorSettingRow(const QString& title, std::function<double()> read, std::function<void(double)> write,
                        double minimum, double maximum, double step, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLabel* titleLabel() const { return m_title; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }
    // The value a slider position stands for, and back.
    double valueAt(int position) const;
    int positionOf(double value) const;
    // Shows the stored value.
    void refresh();
    // The value `steps` keyboard steps from `value`, on the row's grid of steps and within its range.
    double steppedValue(double value, int steps) const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The title keeps the normal label colour when the row is disabled: the faded group around it
    // is the only dimming.
    void keepTitleColour();
    // Moves the value for a key; false for a key that is not the slider's.
    bool stepForKey(int key);

    std::function<double()> m_read;
    std::function<void(double)> m_write;
    double m_minimum;
    double m_maximum;
    double m_step;
    QLabel* m_title = nullptr;
    QSlider* m_slider = nullptr;
    bool m_refreshing = false;
};
