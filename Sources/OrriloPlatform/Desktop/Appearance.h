#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <optional>

class GnomeColorScheme;
class KdeColorScheme;
class XSettings;

// The desktop's appearance: dark or light, and whether the user asked for increased contrast.
// Read from the desktop portal's appearance settings ("color-scheme", "contrast") on the given
// bus and followed through its change signal. Where the portal gives no preference or does not
// answer, a KDE desktop's colour scheme decides; else a GNOME-family desktop's prefer-dark colour
// scheme (GnomeColorScheme) makes it dark; else the desktop's XSETTINGS decide dark when they name
// a dark GTK theme or ask GTK applications for their dark variant, as XFCE, MATE and other desktops
// without a portal preference do. A theme is dark when the window background of its own colour
// definitions (GtkThemeColors) has a lightness below 50 %; a theme that defines none is judged by
// its name (GtkThemeName). Otherwise the application palette decides dark or light. Contrast is
// increased when the portal asks for it or the XSETTINGS name a high-contrast GTK theme. All of
// them are followed as they change. GUI thread only.
class Appearance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* appearanceNamespace = "org.freedesktop.appearance";

    // When the portal's settings are first asked for: at once, or when followDesktopPortal() is
    // called (a launch asks once its first window shows: the answer comes later anyway, and the
    // question costs a wait on the bus).
    enum class PortalFollowing { atOnce, whenAsked };

    // `desktopSettings` may be null (no X11 desktop), as may `colorScheme` (not a KDE desktop) and
    // `gnomeColorScheme`; each must outlive the appearance.
    explicit Appearance(QDBusConnection bus = QDBusConnection::sessionBus(), XSettings* desktopSettings = nullptr,
                        KdeColorScheme* colorScheme = nullptr, GnomeColorScheme* gnomeColorScheme = nullptr,
                        PortalFollowing portalFollowing = PortalFollowing::atOnce, QObject* parent = nullptr);

    // Asks the portal for its settings and follows their changes from now on; once, later calls do
    // nothing. Until then the other sources decide.
    void followDesktopPortal();

    bool isDark() const;
    bool increaseContrast() const;

signals:
    void effectiveAppearanceChanged();
    void accessibilityDisplayOptionsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPortalSetting(const QString& key);
    void applySetting(const QString& key, std::optional<uint> value);
    // Tells the followers when the answer of isDark() or increaseContrast() has changed.
    void noteChanges();
    std::optional<QString> desktopThemeName() const;
    bool desktopSettingsPreferDark() const;
    // Whether the named GTK theme is dark, by its colours, else by its name; each theme is judged once.
    bool themeIsDark(const QString& name) const;
    static bool paletteIsDark();

    QDBusConnection m_bus;
    QPointer<XSettings> m_desktopSettings;
    QPointer<KdeColorScheme> m_colorScheme;
    QPointer<GnomeColorScheme> m_gnomeColorScheme;
    mutable QHash<QString, bool> m_darkThemes;
    std::optional<uint> m_portalColorScheme;
    std::optional<uint> m_portalContrast;
    bool m_lastDark = false;
    bool m_lastContrast = false;
    bool m_followingPortal = false;
};
