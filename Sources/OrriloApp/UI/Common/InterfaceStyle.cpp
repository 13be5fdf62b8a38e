/*
 * Reports dark when the palette's window colour has a lightness below 128, about the middle of its
 * 0–255 range.
 */
#include "UI/Common/InterfaceStyle.h"

#include <QGuiApplication>
#include <QPalette>

namespace InterfaceStyle {

bool prefersDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

} // namespace InterfaceStyle
