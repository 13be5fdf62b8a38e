#include "OrriloPlatform/Desktop/GnomeColorScheme.h"

#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Storage/DconfDatabase.h"

#include <QDBusMessage>
#include <QPointer>

GnomeColorScheme::GnomeColorScheme(QString databasePath, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_databasePath(std::move(databasePath))
{
    // The look at start is known before the first window shows.
    take(read(m_databasePath));
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &GnomeColorScheme::readWhenDue);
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
    m_isReadWanted = true;
    readWhenDue();
}

void GnomeColorScheme::readWhenDue()
{
    if (!m_isReadWanted || m_isReading)
        return;
    if (m_sinceLastRead.isValid() && m_sinceLastRead.elapsed() < minimumReadInterval) {
        if (!m_due.isActive())
            m_due.start(int(minimumReadInterval - m_sinceLastRead.elapsed()));
        return;
    }
    m_isReadWanted = false;
    m_isReading = true;
    m_sinceLastRead.start();
    if (!m_queue)
        m_queue = std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.GnomeColorScheme"));
    QPointer<GnomeColorScheme> self(this);
    m_queue->async([self, path = m_databasePath] {
        const std::optional<bool> prefersDark = read(path);
        QMetaObject::invokeMethod(
            self.data(),
            [self, prefersDark] {
                if (!self)
                    return;
                self->m_isReading = false;
                self->take(prefersDark);
                emit self->reread();
                // Notices that came during the read ask for one more.
                self->readWhenDue();
            },
            Qt::QueuedConnection);
    });
}
