#pragma once

#include <QGraphicsEffect>

// Draws the island's whole content at the container's opacity and scale (about its centre). Only
// where the desktop composites windows: elsewhere a translucent pixel would show black.
class IslandContainerEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit IslandContainerEffect(QObject* parent = nullptr);

    void setLook(double opacity, double scale);
    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 1;
    double m_scale = 1;
};
