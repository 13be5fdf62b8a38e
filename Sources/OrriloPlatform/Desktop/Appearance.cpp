/*
 * Works out whether the desktop looks dark and whether it asks for more contrast by asking each
 * source in turn, from the portal's answers down to the application palette. It emits a signal
 * only when one of the two answers flips. The constructor records the first answers and routes
 * every source's change signal and the application's palette changes into noteChanges(). It does
 * the same with the portal's SettingChanged signal, either at once or when followDesktopPortal()
 * is called. Portal reads are asynchronous and land in applySetting(), which stores the value and
 * checks again. Verdicts on GTK themes are cached by name for the object's life.
 */
#include "OrriloPlatform/Desktop/Appearance.h"

#include "OrriloPlatform/Desktop/GnomeColorScheme.h"
#include "OrriloPlatform/Desktop/GtkThemeColors.h"
#include "OrriloPlatform/Desktop/GtkThemeName.h"
#include "OrriloPlatform/Desktop/KdeColorScheme.h"
#include "OrriloPlatform/Desktop/XSettings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

// These are the portal's colour-scheme values. Any other value, or none, leaves the decision to
// the other sources.
constexpr uint colorSchemePrefersDark = 1;
constexpr uint colorSchemePrefersLight = 2;

// A setting's value: a number, possibly wrapped in further variants by older portals.
std::optional<uint> unsignedValue(QVariant value)
{
    // Peels off nested QDBusVariant layers until a plain value is left. A value that is not a
    // number, such as a string, gives none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? std::optional<uint>(number) : std::nullopt;
}

} // namespace

Appearance::Appearance(QDBusConnection bus, XSettings* desktopSettings, KdeColorScheme* colorScheme,
                       GnomeColorScheme* gnomeColorScheme, PortalFollowing portalFollowing, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_desktopSettings(desktopSettings), m_colorScheme(colorScheme),
      m_gnomeColorScheme(gnomeColorScheme)
{
    // The first answers are stored before any signal is hooked, so noteChanges() reports only
    // later changes measured against them.
    m_lastDark = isDark();
    m_lastContrast = increaseContrast();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    if (m_desktopSettings)
        connect(m_desktopSettings, &XSettings::changed, this, &Appearance::noteChanges);
    if (m_colorScheme)
        connect(m_colorScheme, &KdeColorScheme::changed, this, &Appearance::noteChanges);
    if (m_gnomeColorScheme)
        connect(m_gnomeColorScheme, &GnomeColorScheme::changed, this, &Appearance::noteChanges);
    if (portalFollowing == PortalFollowing::atOnce)
        followDesktopPortal();
}

void Appearance::followDesktopPortal()
{
    // A second call returns here, so the signal is hooked and the keys are read once. Without a
    // bus connection the flag stays unset, so a later call can still try.
    if (m_followingPortal || !m_bus.isConnected())
        return;
    m_followingPortal = true;
    // The slot's argument types are looked up by name: the variant type must be known by then.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                  QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    // Both keys are read now because SettingChanged reports only changes made from here on.
    readPortalSetting(QStringLiteral("color-scheme"));
    readPortalSetting(QStringLiteral("contrast"));
}

bool Appearance::isDark() const
{
    if (m_portalColorScheme == colorSchemePrefersDark)
        return true;
    if (m_portalColorScheme == colorSchemePrefersLight)
        return false;
    // KDE's scheme is the desktop's own word; its GTK theme is only a setting for GTK programs.
    if (m_colorScheme)
        if (const std::optional<bool> dark = m_colorScheme->isDark())
            return *dark;
    // GNOME's Dark style, where no portal passes it on (GNOME Flashback, Cinnamon).
    if (m_gnomeColorScheme && m_gnomeColorScheme->prefersDark().value_or(false))
        return true;
    if (desktopSettingsPreferDark())
        return true;
    return paletteIsDark();
}

bool Appearance::increaseContrast() const
{
    // Only the portal value 1 means more contrast. A 0, another number or no answer falls through
    // to the theme name.
    if (m_portalContrast == 1)
        return true;
    const std::optional<QString> theme = desktopThemeName();
    return theme && GtkThemeName::isHighContrast(*theme);
}

std::optional<QString> Appearance::desktopThemeName() const
{
    if (!m_desktopSettings)
        return std::nullopt;
    return m_desktopSettings->string(QByteArrayLiteral("Net/ThemeName"));
}

bool Appearance::desktopSettingsPreferDark() const
{
    if (!m_desktopSettings)
        return false;
    if (const std::optional<QString> theme = desktopThemeName(); theme && themeIsDark(*theme))
        return true;
    // GTK's own switch for the dark variant of any theme.
    return m_desktopSettings->integer(QByteArrayLiteral("Gtk/ApplicationPreferDarkTheme")).value_or(0) != 0;
}

bool Appearance::themeIsDark(const QString& name) const
{
    // m_darkThemes is mutable so that this const lookup can fill the cache. A theme's verdict is
    // never computed again for this object.
    const auto known = m_darkThemes.constFind(name);
    if (known != m_darkThemes.cend())
        return *known;
    const std::optional<QColor> background = GtkThemeColors::windowBackground(name);
    // lightnessF runs from 0 to 1: a background of lightness 0.2 is dark, and one of 0.5 or more
    // is light.
    const bool dark = background ? background->lightnessF() < 0.5 : GtkThemeName::isDark(name);
    m_darkThemes.insert(name, dark);
    return dark;
}

void Appearance::noteChanges()
{
    const bool dark = isDark();
    // Each answer is compared with the last one reported, so a source that changes without
    // changing the outcome emits nothing.
    if (dark != m_lastDark) {
        m_lastDark = dark;
        emit effectiveAppearanceChanged();
    }
    const bool contrast = increaseContrast();
    if (contrast != m_lastContrast) {
        m_lastContrast = contrast;
        emit accessibilityDisplayOptionsChanged();
    }
}

bool Appearance::paletteIsDark()
{
    // Without a GUI application there is no palette to read, so the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Lightness runs from 0 to 255 here, so below 128 is the dark half: a window colour of
    // lightness 40 reads as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void Appearance::readPortalSetting(const QString& key)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                                       QString::fromLatin1(settingsInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(appearanceNamespace) << key;
    // Asked without waiting: a desktop whose portal is slow to start must not hold up the launch.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The key is captured by value because both reads may be in flight at once. The watcher is
    // freed after its reply is handled, and an error reply leaves the stored value as it was.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError())
            applySetting(key, unsignedValue(QVariant::fromValue(reply.value())));
    });
}

void Appearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // Changes in other namespaces are ignored.
    if (group == QLatin1String(appearanceNamespace))
        applySetting(key, unsignedValue(QVariant::fromValue(value)));
}

void Appearance::applySetting(const QString& key, std::optional<uint> value)
{
    // A value that is not a number stores none, which hands the decision back to the other
    // sources.
    if (key == QLatin1String("color-scheme"))
        m_portalColorScheme = value;
    else if (key == QLatin1String("contrast"))
        m_portalContrast = value;
    else
        return;
    // Unknown keys have returned above, so only a stored change triggers a check.
    noteChanges();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        noteChanges();
    // The filter only observes, and the event always goes on to its target.
    return QObject::eventFilter(watched, event);
}
