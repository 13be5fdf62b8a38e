#pragma once

#include "OrriloPlatform/Runtime/ThrottledRead.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class QDBusMessage;

// The colour scheme a GNOME-family desktop asks applications for (GNOME's "Dark" style, also set by
// GNOME Flashback, Cinnamon and KDE's GTK settings): the GSettings key color-scheme of
// org.gnome.desktop.interface, read from the user's dconf database, for desktops where no portal
// answers for it. Followed through dconf's own notice of a written change (the signal Notify of
// ca.desrt.dconf.Writer on the session bus, sent once the database is written). A missing,
// unreadable, oversized or malformed database names no scheme and never blocks a read.
// Any program on the bus may send the notice, as often as it likes: the reads after the first run
// on a thread of their own, at most one every minimumReadInterval, the last after the last notice.
// GUI thread only.
class GnomeColorScheme : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* writerInterface = "ca.desrt.dconf.Writer";
    static constexpr const char* colorSchemeKey = "/org/gnome/desktop/interface/color-scheme";
    static constexpr int minimumReadInterval = 250;

    // The first read is made here.
    explicit GnomeColorScheme(QString databasePath, QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);
    ~GnomeColorScheme() override;

    // Whether the user asked for dark ("prefer-dark"); none when the key is not set.
    std::optional<bool> prefersDark() const { return m_prefersDark; }

signals:
    // Delivered once prefersDark() gives its new answer.
    void changed();
    // A read asked for by a notice has ended and its answer is in prefersDark().
    void reread();

private slots:
    void onNotify(const QDBusMessage& message);

private:
    static std::optional<bool> read(const QString& databasePath);
    void take(std::optional<bool> prefersDark);

    QString m_databasePath;
    std::optional<bool> m_prefersDark;
    ThrottledRead m_reads;
};
