/*
 * Decides whether KDE's colour scheme is dark from the window background colour in kdeglobals.
 * read walks the config folders in order and stops at the first file that has the entry. take logs
 * new read failures, stores the result and emits changed only when the darkness answer changes.
 * The constructor reads once directly. After that, each ConfigChanged signal asks the
 * ThrottledRead: its read function works on a copy of the folder list, and the closure it returns
 * applies the result and emits reread.
 */
#include "OrriloPlatform/Desktop/KdeColorScheme.h"

#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Storage/IniSettingsFile.h"

#include <QDBusMessage>
#include <QStandardPaths>

namespace {

const QString fileName = QStringLiteral("kdeglobals");
const QString windowColors = QStringLiteral("Colors:Window");
const QString windowBackground = QStringLiteral("BackgroundNormal");

} // namespace

KdeColorScheme::KdeColorScheme(QStringList configFolders, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_configFolders(std::move(configFolders)),
      m_reads(QStringLiteral("Orrilo.KdeColorScheme"), minimumReadInterval, this, [this, folders = m_configFolders] {
          const Reading reading = read(folders);
          return [this, reading] {
              take(reading);
              emit reread();
          };
      })
{
    // The look at start is known before the first window shows.
    take(read(m_configFolders));
    if (bus.isConnected())
        bus.connect(QString(), QString::fromLatin1(notifyPath), QString::fromLatin1(notifyInterface),
                    QStringLiteral("ConfigChanged"), this, SLOT(onConfigChanged(QDBusMessage)));
}

KdeColorScheme::~KdeColorScheme() = default;

QStringList KdeColorScheme::standardConfigFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
}

// Accepts "#"-prefixed colours, or KDE's comma list "r,g,b" or "r,g,b,a" of integers 0–255 with
// alpha defaulting to 255. For example "64,64,64" gives a grey, while "300,0,0" or "1,2" give
// none.
std::optional<QColor> KdeColorScheme::parseColor(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.startsWith(QLatin1Char('#'))) {
        const QColor color = QColor::fromString(trimmed);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    }
    const QStringList parts = trimmed.split(QLatin1Char(','));
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        channels[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255)
            return std::nullopt;
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

KdeColorScheme::Reading KdeColorScheme::read(const QStringList& configFolders)
{
    Reading reading;
    // The first file that has the entry decides, as in KDE's own layered configuration.
    for (const QString& folder : configFolders) {
        const QString path = folder + QLatin1Char('/') + fileName;
        const RegularFile::ReadResult file = RegularFile::read(path, IniSettingsFile::maximumSize);
        if (!file) {
            // A missing file is normal in layered folders and is not reported; other failures are
            // collected for take to log.
            if (file.failure != RegularFile::Failure::missing)
                reading.failures.append(QStringLiteral("Failed to read the KDE colour scheme from ") + path
                                        + QStringLiteral(": ") + file.errorDescription);
            continue;
        }
        const IniSettingsFile settings = IniSettingsFile::parse(*file.contents, IniSettingsFile::Dialect::kconfig);
        if (const std::optional<QString> value = settings.value(windowColors, windowBackground)) {
            const std::optional<QColor> color = parseColor(*value);
            // Dark when the HSL lightness is below 128: "49,54,59" has lightness (59 + 49) / 2 =
            // 54 and is dark. An unparsable value still ends the search and leaves the answer
            // none.
            reading.dark = color ? std::optional<bool>(color->lightness() < 128) : std::nullopt;
            break;
        }
    }
    return reading;
}

void KdeColorScheme::take(const Reading& reading)
{
    // Told when it first comes, and again only once it went away and came back.
    for (const QString& failure : reading.failures)
        if (!m_failures.contains(failure))
            SystemLog::log(failure);
    m_failures = reading.failures;
    if (reading.dark == m_dark)
        return;
    m_dark = reading.dark;
    emit changed();
}

void KdeColorScheme::onConfigChanged(const QDBusMessage&)
{
    // Any change of kdeglobals is read again: the scheme's name alone does not give its colours.
    m_reads.ask();
}
