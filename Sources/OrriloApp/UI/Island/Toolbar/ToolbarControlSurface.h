#pragma once

#include <QWidget>

// The square every toolbar control sits in: its content is centred in a `controlSize` square and
// the whole square takes the pointer, also where the glyph is transparent.
class ToolbarControlSurface : public QWidget
{
    Q_OBJECT

public:
    explicit ToolbarControlSurface(QWidget* parent = nullptr);

    double controlSize() const { return m_controlSize; }
    void setControlSize(double controlSize);
    QSize sizeHint() const override { return size(); }

private:
    double m_controlSize = 0;
};
