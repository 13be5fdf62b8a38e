/*
 * Checks how the desktop's screenshot shortcuts are read: GTK accelerator strings, KDE
 * global-shortcut entries, and the per-desktop lookup that reads GNOME's dconf database, Plasma's
 * kglobalshortcutsrc or Xfce's xfconf channel file and otherwise gives each desktop's defaults.
 * Every key combination is compared as portable text, with "none" for no binding, so a failure
 * prints readable keys. Each scenario builds its own TestEnvironment, so settings written for one
 * cannot reach another.
 */
#include "DconfFixture.h"
#include "OrriloPlatform/Desktop/ScreenshotKeyBindings.h"
#include "TestEnvironment.h"

#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

// Portable text gives fixed English names such as "Ctrl+Shift+S", whatever locale the tests run
// under.
QString text(QKeyCombination keys) { return QKeySequence(keys).toString(QKeySequence::PortableText); }

// An empty optional prints as "none", which lets the tables list rejected input beside real keys.
QString text(const std::optional<QKeyCombination>& keys) { return keys ? text(*keys) : QStringLiteral("none"); }

// Names are XML-escaped accelerators and values the commands they run: Print runs the
// screenshooter without flags and <Shift>Print with -r, while <Alt>Print (-w), Alt+F2 and the
// xfwm4 entry sit beside them, so the keys must be picked by command.
const QByteArray xfceDefaults = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Alt&gt;F2" type="string" value="xfce4-appfinder --collapsed"/>
      <property name="Print" type="string" value="xfce4-screenshooter"/>
      <property name="&lt;Alt&gt;Print" type="string" value="xfce4-screenshooter -w"/>
      <property name="&lt;Shift&gt;Print" type="string" value="xfce4-screenshooter -r"/>
    </property>
  </property>
  <property name="xfwm4" type="empty">
    <property name="default" type="empty">
      <property name="&lt;Primary&gt;F1" type="string" value="workspace_1_key"/>
    </property>
  </property>
</channel>
)";

} // namespace

TEST(ScreenshotKeyBindings, ReadsKeysAsGtkAndKdeWriteThem)
{
    // Each modifier sits in angle brackets: Primary and Control both give Ctrl, Super and Mod4
    // both give Meta, Sys_Req becomes SysReq and a lower-case letter its capital. An empty string,
    // a modifier without a key, an unknown modifier or key name, and Qt's own plus-separated form
    // all give no keys.
    const struct
    {
        const char* accelerator;
        const char* keys;
    } gtk[] = {
        {"Print", "Print"},
        {"<Shift>Print", "Shift+Print"},
        {"<Primary><Shift>s", "Ctrl+Shift+S"},
        {"<Control><Alt>3", "Ctrl+Alt+3"},
        {"<Super>Print", "Meta+Print"},
        {"<Mod4><Shift>Sys_Req", "Meta+Shift+SysReq"},
        {"", "none"},
        {"<Shift>", "none"},
        {"<Bogus>Print", "none"},
        {"Shift+Print", "none"},
        {"NoSuchKey", "none"},
    };
    for (const auto& testCase : gtk) {
        SCOPED_TRACE(testCase.accelerator);
        EXPECT_EQ(text(ScreenshotKeyBindings::fromGtkAccelerator(QString::fromUtf8(testCase.accelerator))),
                  QString::fromUtf8(testCase.keys));
    }
    // A KDE entry holds the active shortcut, the default and a friendly name, comma-separated;
    // only the first field counts, and of its tab-separated alternatives only the first, so
    // "Meta+Shift+Print\tMeta+Shift+S" gives Meta+Shift+Print. An entry without commas is read
    // whole, and "none" or an empty first field gives no keys even though the default names
    // Shift+Print.
    const struct
    {
        const char* entry;
        const char* keys;
    } kde[] = {
        {"Shift+Print,Shift+Print,Capture Entire Desktop", "Shift+Print"},
        {"Meta+Shift+Print\tMeta+Shift+S,Meta+Shift+Print,Capture Rectangular Region", "Meta+Shift+Print"},
        {"Meta+Shift+S", "Meta+Shift+S"},
        {"none,Shift+Print,Capture Entire Desktop", "none"},
        {",Shift+Print,Capture Entire Desktop", "none"},
    };
    for (const auto& testCase : kde) {
        SCOPED_TRACE(testCase.entry);
        EXPECT_EQ(text(ScreenshotKeyBindings::fromKdeShortcut(QString::fromUtf8(testCase.entry))),
                  QString::fromUtf8(testCase.keys));
    }
}

TEST(ScreenshotKeyBindings, AreTheKeysTheDesktopsOwnSettingsName)
{
    // Without settings: each desktop's defaults.
    {
        TestEnvironment environment;
        // The system configuration folders point into the test's own tree, so files installed on
        // the machine cannot change the defaults.
        environment.set("XDG_CONFIG_DIRS", environment.path(QStringLiteral("etc-xdg")));
        // With nothing to read, GNOME and KDE put the full screen on Shift+Print, while Xfce and
        // any other desktop use Print for it and Shift+Print for an area.
        const struct
        {
            DesktopEnvironment desktop;
            const char* fullScreen;
            const char* area;
        } defaults[] = {
            {DesktopEnvironment::gnome, "Shift+Print", "Print"},
            {DesktopEnvironment::kde, "Shift+Print", "Meta+Shift+Print"},
            {DesktopEnvironment::xfce, "Print", "Shift+Print"},
            {DesktopEnvironment::other, "Print", "Shift+Print"},
        };
        for (const auto& testCase : defaults) {
            const ScreenshotKeyBindings keys = ScreenshotKeyBindings::current(testCase.desktop);
            EXPECT_EQ(text(keys.fullScreen), QString::fromUtf8(testCase.fullScreen));
            EXPECT_EQ(text(keys.area), QString::fromUtf8(testCase.area));
        }
    }
    // GNOME: the shell's key bindings in the dconf database; an emptied binding keeps the default.
    {
        TestEnvironment environment;
        // screenshot=['<Super>Print'] moves the full-screen capture to Meta+Print;
        // show-screenshot-ui=@as [] is a typed empty string array, and the area stays on GNOME's
        // default Print.
        ASSERT_TRUE(writeDconfDatabase(environment.configHome() + QStringLiteral("/dconf/user"),
                                       "[org/gnome/shell/keybindings]\nscreenshot=['<Super>Print']\n"
                                       "show-screenshot-ui=@as []\n"));
        const ScreenshotKeyBindings keys = ScreenshotKeyBindings::current(DesktopEnvironment::gnome);
        EXPECT_EQ(text(keys.fullScreen), QStringLiteral("Meta+Print"));
        EXPECT_EQ(text(keys.area), QStringLiteral("Print"));
    }
    // KDE: Spectacle's global shortcuts, as Plasma 5 and Plasma 6 keep them.
    for (const QByteArray& file :
         {QByteArray("[org.kde.spectacle.desktop]\n_k_friendly_name=Spectacle\n"
                     "FullScreenScreenShot=Meta+Print,Shift+Print,Capture Entire Desktop\n"
                     "RectangularRegionScreenShot=Meta+Shift+S\\tMeta+Shift+Print,Meta+Shift+Print,Capture Region\n"),
          QByteArray("[services][org.kde.spectacle.desktop]\nFullScreenScreenShot=Meta+Print\n"
                     "RectangularRegionScreenShot=Meta+Shift+S\\tMeta+Shift+Print\n")}) {
        TestEnvironment environment;
        writeFile(environment.configHome() + QStringLiteral("/kglobalshortcutsrc"), file);
        const ScreenshotKeyBindings keys = ScreenshotKeyBindings::current(DesktopEnvironment::kde);
        // Meta+Print rather than the Plasma 5 default field's Shift+Print: the active field wins.
        EXPECT_EQ(text(keys.fullScreen), QStringLiteral("Meta+Print"));
        EXPECT_EQ(text(keys.area), QStringLiteral("Meta+Shift+S"));
    }
    // Xfce: the system's defaults, then the user's own set, which replaces them.
    {
        TestEnvironment environment;
        const QString system = environment.path(QStringLiteral("etc-xdg"));
        environment.set("XDG_CONFIG_DIRS", system);
        const QString relative = QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-keyboard-shortcuts.xml");
        writeFile(system + relative, xfceDefaults);
        // Only the system file exists, so its default group supplies the keys: the bare
        // screenshooter command on Print for the full screen, -r on <Shift>Print for an area.
        ScreenshotKeyBindings keys = ScreenshotKeyBindings::current(DesktopEnvironment::xfce);
        EXPECT_EQ(text(keys.fullScreen), QStringLiteral("Print"));
        EXPECT_EQ(text(keys.area), QStringLiteral("Shift+Print"));

        // The user's file keeps the default group but adds a custom group flagged override=true,
        // and the expected keys come from it: --fullscreen on <Primary>Print gives Ctrl+Print,
        // --region on <Super>s gives Meta+S, and -w on <Alt>Print is passed over.
        const QByteArray custom = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-keyboard-shortcuts" version="1.0">
  <property name="commands" type="empty">
    <property name="default" type="empty">
      <property name="Print" type="string" value="xfce4-screenshooter"/>
      <property name="&lt;Shift&gt;Print" type="string" value="xfce4-screenshooter -r"/>
    </property>
    <property name="custom" type="empty">
      <property name="&lt;Primary&gt;Print" type="string" value="xfce4-screenshooter --fullscreen --clipboard"/>
      <property name="&lt;Alt&gt;Print" type="string" value="xfce4-screenshooter -w"/>
      <property name="&lt;Super&gt;s" type="string" value="xfce4-screenshooter --region"/>
      <property name="override" type="bool" value="true"/>
    </property>
  </property>
</channel>
)";
        writeFile(environment.configHome() + relative, custom);
        // current() is asked again after the write, so nothing from the first call may be kept.
        keys = ScreenshotKeyBindings::current(DesktopEnvironment::xfce);
        EXPECT_EQ(text(keys.fullScreen), QStringLiteral("Ctrl+Print"));
        EXPECT_EQ(text(keys.area), QStringLiteral("Meta+S"));
    }
}
