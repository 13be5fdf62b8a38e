#pragma once

#include <QAbstractButton>
#include <QString>

// A toggle of the floating text bar (bold, italic): the symbol in white on a small rounded
// rectangle that is brighter while the toggle is on. It never takes the keyboard focus.
class FloatingTextToggle : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize fixedSize{34, 30};
    static constexpr double onOpacity = 0.18;
    static constexpr double offOpacity = 0.05;

    FloatingTextToggle(const QString& symbolName, QWidget* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    bool isOn() const { return m_isOn; }
    void setOn(bool on);
    // The background's white opacity for the current state.
    double backgroundOpacity() const { return m_isOn ? onOpacity : offOpacity; }

    QSize sizeHint() const override { return fixedSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    bool m_isOn = false;
};
