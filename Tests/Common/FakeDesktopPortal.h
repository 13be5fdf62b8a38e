#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// Stands in for the desktop portal on a test's own bus: the appearance settings (read and changed
// through the Settings interface) and the interactive screenshot, which answers with a picture
// file the test names.
class FakeDesktopPortal : public QObject
{
    Q_OBJECT

public:
    // Connects to the bus at `busAddress` and takes the portal's name there.
    explicit FakeDesktopPortal(const QString& busAddress);
    ~FakeDesktopPortal() override;

    bool isRegistered() const { return m_registered; }

    // Sets an "org.freedesktop.appearance" value; announced with the change signal unless the
    // portal is still being set up.
    void setAppearanceSetting(const QString& key, uint value, bool announce = true);

    // What the screenshot requests answer, in turn: 0 with `pictureFile`'s URI, or another code
    // (1: the user cancelled); 0 once the list is used up.
    QList<uint> screenshotResponses;
    QString pictureFile;
    // The options of every screenshot request.
    QList<QVariantMap> screenshotRequests;

    QHash<QString, uint> appearanceSettings;
    QDBusConnection connection;

private:
    friend class PortalSettingsAdaptor;
    friend class PortalScreenshotAdaptor;
    bool m_registered = false;
};
