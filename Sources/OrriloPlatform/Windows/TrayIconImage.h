#pragma once

#include <QColor>
#include <QImage>
#include <optional>

// The status item's image as a system tray shows it: a square icon of a given pixel size with the
// mark filling it but for a one-pixel margin. A template image (a mask) takes the tray's own
// foreground colour when the tray names one; otherwise it is drawn in the colour that reads on the
// panel: dark with a one-pixel light edge on a light panel (or one of unknown colour), light on a
// dark panel. An image with its own colours keeps them and gets the same light edge.
namespace TrayIconImage {

// The pixel sizes a tray of StatusNotifierItems may pick from.
inline constexpr int standardSides[] = {16, 22, 24, 32, 48};

QImage render(const QImage& image, bool isTemplate, int side, const std::optional<QColor>& foreground = std::nullopt);

// The foreground a template mark takes on a panel that names none: none (the dark mark) on a light
// panel, the light mark's colour on a dark one.
std::optional<QColor> foregroundOn(bool darkPanel);
// Whether the light mark stands out more than the dark one on a panel of this colour.
bool isDarkPanel(const QColor& panel);

} // namespace TrayIconImage
