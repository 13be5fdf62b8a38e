#include "OrriloPlatform/Desktop/DesktopEnvironment.h"

#include <QStringList>

DesktopEnvironment detectDesktopEnvironment(const QProcessEnvironment& environment)
{
    const QStringList names =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        // GNOME Flashback names GNOME too, but takes screenshots with gnome-screenshot, not GNOME Shell.
        if (trimmed.compare(QLatin1String("GNOME-Flashback"), Qt::CaseInsensitive) == 0)
            return DesktopEnvironment::other;
        if (trimmed.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return DesktopEnvironment::gnome;
        if (trimmed.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0)
            return DesktopEnvironment::kde;
        if (trimmed.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0)
            return DesktopEnvironment::xfce;
        if (trimmed.compare(QLatin1String("MATE"), Qt::CaseInsensitive) == 0)
            return DesktopEnvironment::mate;
    }
    return DesktopEnvironment::other;
}
