/*
 * An updater that never finds an update. checkForUpdates defers to the event loop, tells the
 * updater delegate that no update was found, and shows a self-deleting "up to date" alert, with
 * the user-driver delegate told before and after it appears. When the current alert finishes,
 * finishSession clears it and tells the delegate the session is over. A new check first closes any
 * alert still on screen.
 */
#include "OrriloPlatform/Windows/SoftwareUpdater.h"

#include "OrriloPlatform/Windows/Alert.h"

#include <QMessageBox>
#include <QTimer>

SoftwareUpdater::SoftwareUpdater(bool startingUpdater, SoftwareUpdaterDelegate* updaterDelegate,
                                 SoftwareUpdaterUserDriverDelegate* userDriverDelegate, QObject* parent)
    : QObject(parent), m_updaterDelegate(updaterDelegate), m_userDriverDelegate(userDriverDelegate)
{
    if (startingUpdater)
        startUpdater();
}

SoftwareUpdater::~SoftwareUpdater() { delete m_alert; }

void SoftwareUpdater::startUpdater() { m_started = true; }

QString SoftwareUpdater::noUpdateReason()
{
    return QStringLiteral("This build does not update itself: install new versions the way you installed this "
                          "one.");
}

void SoftwareUpdater::checkForUpdates()
{
    if (!m_started)
        startUpdater();
    // A new check ends the session of an earlier one still on screen.
    if (m_alert)
        m_alert->close();
    QPointer<SoftwareUpdater> self(this);
    // The zero-delay timer runs after the current call returns. The QPointer drops the work if the
    // updater is destroyed before the timer fires.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->m_updaterDelegate)
            self->m_updaterDelegate->updaterDidNotFindUpdate(noUpdateReason());

        Alert upToDate;
        upToDate.windowTitle = QStringLiteral("Software Update");
        upToDate.messageText = QStringLiteral("You're up to date.");
        upToDate.informativeText = noUpdateReason();
        upToDate.buttons = {QStringLiteral("OK")};
        QMessageBox* alert = upToDate.makeWindow();
        alert->setAttribute(Qt::WA_DeleteOnClose);
        self->m_alert = alert;
        connect(alert, &QMessageBox::finished, self, [self, alert] {
            // Only the alert still recorded as current ends the session, so a finished alert that
            // has since been replaced does not end a newer one.
            if (self && self->m_alert == alert)
                self->finishSession();
        });
        if (self->m_userDriverDelegate)
            self->m_userDriverDelegate->userDriverWillShowModalAlert();
        alert->show();
        alert->raise();
        alert->activateWindow();
        if (self->m_userDriverDelegate)
            self->m_userDriverDelegate->userDriverDidShowModalAlert();
    });
}

void SoftwareUpdater::finishSession()
{
    // The alert is cleared before the delegate is told, so it sees no session in progress.
    m_alert = nullptr;
    if (m_userDriverDelegate)
        m_userDriverDelegate->userDriverWillFinishUpdateSession();
}
