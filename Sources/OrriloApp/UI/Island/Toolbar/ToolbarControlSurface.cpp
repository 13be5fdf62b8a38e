/*
 * Gives each toolbar control a fixed square of its rounded size, translucent and never taking
 * focus.
 */
#include "UI/Island/Toolbar/ToolbarControlSurface.h"

#include <cmath>

ToolbarControlSurface::ToolbarControlSurface(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ToolbarControlSurface::setControlSize(double controlSize)
{
    // Same size again changes nothing; otherwise 23.5 rounds to a 24 square.
    if (controlSize == m_controlSize)
        return;
    m_controlSize = controlSize;
    const int side = int(std::lround(controlSize));
    setFixedSize(side, side);
    update();
}
