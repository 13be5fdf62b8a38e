#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

// A row of mutually exclusive segments. A value outside the options selects no segment until the
// user picks one. Tab reaches it; Left and Right then pick the segment beside the selected one.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(QStringList labels, QList<double> values, QWidget* parent = nullptr);

    void setValue(double value);
    std::optional<int> selectedIndex() const { return m_selected; }
    QStringList labels() const { return m_labels; }
    QSize sizeHint() const override;

signals:
    void valueChosen(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int segmentAt(QPointF point) const;
    qreal segmentWidth() const;
    void choose(int index);

    QStringList m_labels;
    QList<double> m_values;
    std::optional<int> m_selected;
};
