#pragma once

#include "OrriloPlatform/Desktop/DesktopEnvironment.h"

#include <QKeyCombination>
#include <QString>
#include <optional>

// The keys that take a full-screen and an area screenshot on this desktop, as the desktop's own key
// settings say: GNOME Shell's key bindings (GSettings, read from the dconf database), KDE's global
// shortcuts of Spectacle (kglobalshortcutsrc), Xfce's keyboard shortcuts that run
// xfce4-screenshooter (xfce4-keyboard-shortcuts.xml). Where a desktop sets none, its defaults:
// GNOME 42 and later Shift+Print and Print, KDE Shift+Print and Meta+Shift+Print, elsewhere Print
// and Shift+Print.
struct ScreenshotKeyBindings
{
    QKeyCombination fullScreen;
    QKeyCombination area;

    bool operator==(const ScreenshotKeyBindings&) const = default;

    static ScreenshotKeyBindings defaults(DesktopEnvironment desktop);
    // Reads the desktop's settings files (bounded reads); call when the keys are to be shown.
    static ScreenshotKeyBindings current(DesktopEnvironment desktop);

    // "<Shift><Super>Print", as GTK and Xfce write keys.
    static std::optional<QKeyCombination> fromGtkAccelerator(const QString& accelerator);
    // The first key of a KDE global shortcut entry: "Meta+Shift+Print\tMeta+Shift+S,<default>,<name>";
    // "none" is no key.
    static std::optional<QKeyCombination> fromKdeShortcut(const QString& entry);
    // The area and full-screen keys among Xfce's keyboard shortcuts (the channel file's text).
    static void readXfceShortcuts(const QByteArray& channel, std::optional<QKeyCombination>& fullScreen,
                                  std::optional<QKeyCombination>& area);
};
