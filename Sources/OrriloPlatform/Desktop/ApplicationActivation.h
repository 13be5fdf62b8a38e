#pragma once

// How the application presents itself. An accessory application has no taskbar entry and no
// main window: its windows are tool windows and closing the last one does not quit it.
namespace ApplicationActivation {

void setAccessoryPolicy();

} // namespace ApplicationActivation
