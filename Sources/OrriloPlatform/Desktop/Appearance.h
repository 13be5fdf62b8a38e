#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <optional>

// The desktop's appearance: dark or light, and whether the user asked for increased contrast.
// Read from the desktop portal's appearance settings ("color-scheme", "contrast") on the given
// bus and followed through its change signal. Where the portal gives no preference or does not
// answer, the application palette decides dark or light and contrast is off. GUI thread only.
class Appearance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* appearanceNamespace = "org.freedesktop.appearance";

    explicit Appearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool isDark() const;
    bool increaseContrast() const { return m_portalContrast.value_or(0) == 1; }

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
    static bool paletteIsDark();

    QDBusConnection m_bus;
    std::optional<uint> m_portalColorScheme;
    std::optional<uint> m_portalContrast;
    bool m_lastDark = false;
};
