#pragma once

#include "UI/Island/Glass/GlassSurfaceModifier.h"

#include <QWidget>

// The glass body's edge, drawn over everything else in its parent. It never takes the pointer, so
// controls at the very edge of the island keep working.
class GlassEdgeOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit GlassEdgeOverlay(QWidget* parent);

    void setSurface(const GlassSurfaceModifier& surface, bool translucent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlassSurfaceModifier m_surface{0, {}};
    bool m_translucent = false;
};
