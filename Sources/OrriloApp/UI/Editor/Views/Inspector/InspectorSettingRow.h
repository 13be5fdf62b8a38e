#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

// One labelled slider row of the background inspector: the title, then a continuous slider over a
// closed range that shows the stored value and writes each value the user picks straight back.
class InspectorSettingRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int titleWidth = 58;
    static constexpr int spacing = 8;
    // Slider positions per row: fine enough to be continuous to the eye.
    static constexpr int sliderSteps = 10000;

    InspectorSettingRow(const QString& title, std::function<double()> read, std::function<void(double)> write,
                        double minimum, double maximum, QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLabel* titleLabel() const { return m_title; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // The value a slider position stands for, and back.
    double valueAt(int position) const;
    int positionOf(double value) const;
    // Shows the stored value.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The title keeps the normal label colour when the row is disabled: the faded group around it
    // is the only dimming.
    void keepTitleColour();

    std::function<double()> m_read;
    std::function<void(double)> m_write;
    double m_minimum;
    double m_maximum;
    QLabel* m_title = nullptr;
    QSlider* m_slider = nullptr;
    bool m_refreshing = false;
};
