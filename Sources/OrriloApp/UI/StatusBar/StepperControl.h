#pragma once

#include <QWidget>

class QLabel;

// A label followed by up and down arrows that step an integer within a range.
class StepperControl : public QWidget
{
    Q_OBJECT

public:
    StepperControl(QString labelPrefix, qint64 minimum, qint64 maximum, QWidget* parent = nullptr);

    void setValue(qint64 value);
    qint64 value() const { return m_value; }
    QString labelText() const;
    // One step up (+1) or down (-1), as a click on the arrows does; stays within the range.
    void step(int direction);

signals:
    void valueChanged(qint64 value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Arrows;

    QString m_prefix;
    qint64 m_minimum;
    qint64 m_maximum;
    qint64 m_value;
    QLabel* m_label;
    QWidget* m_arrows;
};
