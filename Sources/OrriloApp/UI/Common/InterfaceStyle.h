#pragma once

// Whether the desktop currently shows dark windows. Read from the application palette until the
// platform's appearance query takes its place.
namespace InterfaceStyle {

bool prefersDark();

} // namespace InterfaceStyle
