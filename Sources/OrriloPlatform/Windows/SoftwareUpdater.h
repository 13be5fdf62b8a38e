#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

#include <QMessageBox>

// One update the feed offers.
struct SoftwareUpdateItem
{
    QString versionString;
    QString displayVersionString;
    std::optional<QString> title;
    std::optional<QUrl> fileURL;
};

// What the updater tells its delegate while it checks.
class SoftwareUpdaterDelegate
{
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    virtual void updaterDidFinishLoadingAppcast() = 0;
    virtual void updaterDidFindValidUpdate(const SoftwareUpdateItem& item) = 0;
    virtual void updaterDidNotFindUpdate(const QString& errorDescription) = 0;
};

// What the updater's user interface tells its delegate.
class SoftwareUpdaterUserDriverDelegate
{
public:
    virtual ~SoftwareUpdaterUserDriverDelegate() = default;
    virtual void userDriverWillShowModalAlert() = 0;
    virtual void userDriverDidShowModalAlert() = 0;
    virtual void userDriverWillHandleShowingUpdate(bool handleShowingUpdate, const SoftwareUpdateItem& item,
                                                   bool userInitiated) = 0;
    virtual void userDriverWillFinishUpdateSession() = 0;
};

// The software-update facility: checks for a newer build on request and reports through its two
// delegates. This build has no update feed: Orrilo is updated with the system's packages, so a
// check reports that no update is available, with the reason, in a small alert; it never
// downloads or runs anything.
class SoftwareUpdater : public QObject
{
    Q_OBJECT

public:
    SoftwareUpdater(bool startingUpdater, SoftwareUpdaterDelegate* updaterDelegate,
                    SoftwareUpdaterUserDriverDelegate* userDriverDelegate, QObject* parent = nullptr);
    ~SoftwareUpdater() override;

    bool isStarted() const { return m_started; }
    void startUpdater();
    // A user-initiated check; returns at once, the delegates hear the rest.
    virtual void checkForUpdates();
    // The alert of the session under way, if one is shown.
    QMessageBox* currentAlert() const { return m_alert; }

    static QString noUpdateReason();

protected:
    SoftwareUpdaterDelegate* updaterDelegate() const { return m_updaterDelegate; }
    SoftwareUpdaterUserDriverDelegate* userDriverDelegate() const { return m_userDriverDelegate; }

private:
    void finishSession();

    SoftwareUpdaterDelegate* m_updaterDelegate;
    SoftwareUpdaterUserDriverDelegate* m_userDriverDelegate;
    bool m_started = false;
    QPointer<QMessageBox> m_alert;
};
