/*
 * Helps tests imitate a KDE colour scheme switch. breezeGlobals gives kdeglobals contents for a
 * light or dark Breeze scheme. announce sends the KConfig change signal, listing the changed
 * groups and keys, on a given bus. A listener that re-reads the file on the signal sees only what
 * was written before the signal was sent.
 */
#include "KdeSettingsNotice.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace KdeSettingsNotice {

QByteArray breezeGlobals(bool dark)
{
    // Both variants write the same groups and keys with different values, so one announcement
    // covers a switch either way.
    if (dark)
        return "[ColorEffects:Inactive]\nChangeSelectionColor=true\nEnable=false\n\n"
               "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=252,252,252\n\n"
               "[Colors:View]\nBackgroundNormal=27,30,32\nForegroundNormal=252,252,252\n\n"
               "[Colors:Window]\nBackgroundAlternate=49,54,59\nBackgroundNormal=32,35,38\n"
               "ForegroundNormal=252,252,252\n\n"
               "[General]\nColorScheme=BreezeDark\n\n[KDE]\nLookAndFeelPackage=org.kde.breezedark.desktop\n";
    return "[ColorEffects:Inactive]\nChangeSelectionColor=true\nEnable=false\n\n"
           "[Colors:Button]\nBackgroundNormal=252,252,252\nForegroundNormal=35,38,41\n\n"
           "[Colors:View]\nBackgroundNormal=255,255,255\nForegroundNormal=35,38,41\n\n"
           "[Colors:Window]\nBackgroundAlternate=227,229,231\nBackgroundNormal=239,240,241\n"
           "ForegroundNormal=35,38,41\n\n"
           "[General]\nColorScheme=BreezeLight\n\n[KDE]\nLookAndFeelPackage=org.kde.breeze.desktop\n";
}

// The object path is the config file name with a slash in front, e.g. "/kdeglobals"; the argument
// maps each group to the names of its changed keys.
bool announce(QDBusConnection bus, const QString& file, const QHash<QString, QByteArrayList>& changes)
{
    // Registered on every call, so the hash can be marshalled as a D-Bus map of group names to
    // lists of byte arrays.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<QHash<QString, QByteArrayList>>();
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1Char('/') + file, QStringLiteral("org.kde.kconfig.notify"),
                                                     QStringLiteral("ConfigChanged"));
    signal << QVariant::fromValue(changes);
    // Sent without waiting for any reply; true means only that the connection accepted the signal.
    return bus.send(signal);
}

bool announceColorSchemeChange(QDBusConnection bus)
{
    // Lists the colour groups and keys that breezeGlobals writes, plus General's ColorScheme; its
    // ColorEffects and KDE groups are not announced.
    return announce(bus, QStringLiteral("kdeglobals"),
                    {{QStringLiteral("Colors:Window"), {"BackgroundNormal", "BackgroundAlternate", "ForegroundNormal"}},
                     {QStringLiteral("Colors:View"), {"BackgroundNormal", "ForegroundNormal"}},
                     {QStringLiteral("Colors:Button"), {"BackgroundNormal", "ForegroundNormal"}},
                     {QStringLiteral("General"), {"ColorScheme"}}});
}

} // namespace KdeSettingsNotice
