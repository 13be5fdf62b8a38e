#pragma once

#include <QWidget>

class QLabel;

// A label followed by up and down arrows that step an integer within a range. Every press on an
// arrow is one step; with the keyboard on it, Up and Down step it too.
class StepperControl : public QWidget
{
    Q_OBJECT

public:
    StepperControl(QString labelPrefix, qint64 minimum, qint64 maximum, QWidget* parent = nullptr);

    void setValue(qint64 value);
    qint64 value() const { return m_value; }
    QString labelText() const;
    // The up and down arrows (the upper half steps up).
    QWidget* arrows() const { return m_arrows; }
    // One step up (+1) or down (-1), as a click on the arrows does; stays within the range.
    void step(int direction);

signals:
    void valueChanged(qint64 value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Arrows;

    void reserveWidestLabel();

    QString m_prefix;
    qint64 m_minimum;
    qint64 m_maximum;
    qint64 m_value;
    QLabel* m_label;
    QWidget* m_arrows;
};
