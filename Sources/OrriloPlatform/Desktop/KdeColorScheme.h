#pragma once

#include "OrriloPlatform/Runtime/ThrottledRead.h"

#include <QColor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <optional>

class QDBusMessage;

// The colour scheme of a KDE desktop, as KDE's settings keep it in kdeglobals: the window
// background of its "Colors:Window" group, from the user's file or, where that names none, from
// the desktop's defaults in the other configuration folders. Qt reads the file only at start; this
// reads it again whenever KDE announces a change of kdeglobals on the session bus (the signal
// ConfigChanged of org.kde.kconfig.notify on /kdeglobals, sent once the file is written). A
// missing, unreadable, oversized or non-regular file names no scheme and never blocks a read.
// Any program on the bus may send the announcement, as often as it likes: the reads after the
// first run on a thread of their own, at most one every minimumReadInterval, the last after the
// last announcement; a failure to read is logged when it first comes, not at every read.
// GUI thread only.
class KdeColorScheme : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* notifyInterface = "org.kde.kconfig.notify";
    static constexpr const char* notifyPath = "/kdeglobals";
    static constexpr int minimumReadInterval = 250;

    // `configFolders`, most important first: the user's configuration folder, then the system's.
    // The first read is made here.
    explicit KdeColorScheme(QStringList configFolders = standardConfigFolders(),
                            QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~KdeColorScheme() override;

    // $XDG_CONFIG_HOME, then each of $XDG_CONFIG_DIRS.
    static QStringList standardConfigFolders();
    // A colour as KDE writes it: "r,g,b" or "r,g,b,a" with parts from 0 to 255, or "#rrggbb".
    static std::optional<QColor> parseColor(const QString& value);

    // Whether the scheme's window background is dark; none when no kdeglobals names one.
    std::optional<bool> isDark() const { return m_dark; }

signals:
    // Delivered once isDark() gives its new answer.
    void changed();
    // A read asked for by an announcement has ended and its answer is in isDark().
    void reread();

private slots:
    void onConfigChanged(const QDBusMessage& message);

private:
    struct Reading
    {
        std::optional<bool> dark;
        // One line per file that could not be read.
        QStringList failures;
    };

    static Reading read(const QStringList& configFolders);
    void take(const Reading& reading);

    QStringList m_configFolders;
    std::optional<bool> m_dark;
    // The failures of the last read, as logged.
    QStringList m_failures;
    ThrottledRead m_reads;
};
