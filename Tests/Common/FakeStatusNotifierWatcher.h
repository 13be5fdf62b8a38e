#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDBusServiceWatcher;

// Stands in for a tray that hosts StatusNotifierItems, on a test's own bus: the watcher's name and
// object, with a host registered. It lists the items that register and forgets those whose name
// leaves the bus. Leaves the bus with the object.
class FakeStatusNotifierWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FakeStatusNotifierWatcher(const QString& busAddress);
    ~FakeStatusNotifierWatcher() override;

    bool isRegistered() const { return m_registered; }
    // Whether a host (the tray itself) has registered with the watcher; set, it is announced.
    bool hostRegistered = true;
    void setHostRegistered(bool registered);
    // The bus names of the registered items.
    QStringList items;

    // A property of a registered item's StatusNotifierItem interface, read while waiting.
    QVariant itemProperty(const QString& item, const QString& name) const;
    // Clicks the item, as the tray does, at that point on the screen.
    bool activate(const QString& item, QPoint position) const;

    QDBusConnection connection;

    void registerItem(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QDBusServiceWatcher* m_itemNames = nullptr;
    bool m_registered = false;
};
