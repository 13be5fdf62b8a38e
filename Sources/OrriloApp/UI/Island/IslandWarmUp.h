#pragma once

class AppSettings;
class ScreenshotStore;

// The island's first show builds, for the first time in the process, what every later show reuses:
// the code behind its views, their styles, its fonts and their glyphs, the glass, shadows and
// symbols it paints, and a native window like its panel. warm() does that work ahead of it, on a
// panel of its own that is painted once, never shown, and goes at once; the island controller is
// not created. GUI thread only.
namespace IslandWarmUp {

void warm(ScreenshotStore& store, AppSettings& settings, bool dark);

} // namespace IslandWarmUp
