#include "OrriloPlatform/Desktop/GnomeColorScheme.h"

#include "OrriloPlatform/Storage/DconfDatabase.h"

#include <QDBusMessage>

GnomeColorScheme::GnomeColorScheme(QString databasePath, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath)),
      m_reads(QStringLiteral("Orrilo.GnomeColorScheme"), minimumReadInterval, this, [this, path = m_databasePath] {
          const std::optional<bool> prefersDark = read(path);
          return [this, prefersDark] {
              take(prefersDark);
              emit reread();
          };
      })
{
    // The look at start is known before the first window shows.
    take(read(m_databasePath));
    // dconf announces every write to the user's database, from whichever writer made it.
    if (bus.isConnected())
        bus.connect(QString(), QString(), QString::fromLatin1(writerInterface), QStringLiteral("Notify"), this,
                    SLOT(onNotify(QDBusMessage)));
}

GnomeColorScheme::~GnomeColorScheme() = default;

std::optional<bool> GnomeColorScheme::read(const QString& databasePath)
{
    const std::optional<DconfDatabase> database = DconfDatabase::read(databasePath);
    const std::optional<QString> scheme =
        database ? database->string(QString::fromLatin1(colorSchemeKey)) : std::nullopt;
    if (!scheme)
        return std::nullopt;
    return *scheme == QLatin1String("prefer-dark");
}

void GnomeColorScheme::take(std::optional<bool> prefersDark)
{
    if (prefersDark == m_prefersDark)
        return;
    m_prefersDark = prefersDark;
    emit changed();
}

void GnomeColorScheme::onNotify(const QDBusMessage&)
{
    // The notice names the changed keys, but a read of the small database answers just as well.
    m_reads.ask();
}
