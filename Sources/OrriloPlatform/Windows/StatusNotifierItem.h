#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class StatusNotifierItemAdaptor;

// The item in a tray that hosts StatusNotifierItems: an object on the session bus, under a name of
// its own, that the tray's watcher is told about and that the tray reads the icon, title and tooltip
// from. A click in the tray reaches the item as `activated`. registerWithWatcher() announces the item
// again, for a watcher that has restarted.
class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
    static constexpr const char* itemPath = "/StatusNotifierItem";

    // One pixmap of the icon, as the protocol carries it: ARGB pixels in network byte order.
    struct Pixmap
    {
        int width = 0;
        int height = 0;
        QByteArray bytes;
    };

    StatusNotifierItem(QDBusConnection bus, const QString& identifier, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether the item's object and name are on the bus.
    bool isExported() const { return m_exported; }
    QString serviceName() const { return m_serviceName; }

    // The same image at several sizes; the tray picks the one that suits it.
    void setIcon(const QList<QImage>& images);
    void setTitle(const QString& title);
    void setToolTip(const QString& toolTip);
    void registerWithWatcher();

    QString identifier() const { return m_identifier; }
    QString title() const { return m_title; }
    QString toolTip() const { return m_toolTip; }
    QList<Pixmap> iconPixmaps() const { return m_pixmaps; }

    static QList<Pixmap> pixmaps(const QList<QImage>& images);

signals:
    // The tray asked for the item's primary action, at that point on the screen.
    void activated(QPoint position);

private:
    QDBusConnection m_bus;
    StatusNotifierItemAdaptor* m_adaptor = nullptr;
    QString m_serviceName;
    QString m_identifier;
    QString m_title;
    QString m_toolTip;
    QList<Pixmap> m_pixmaps;
    bool m_exported = false;
};
