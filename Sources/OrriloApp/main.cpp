#include "App/AppDelegate.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "OrriloPlatform/Desktop/ClipboardKeeperLaunch.h"
#include "OrriloPlatform/Desktop/ClipboardManager.h"
#include "OrriloPlatform/Desktop/SessionManagerOptOut.h"
#include "OrriloPlatform/Desktop/SingleInstance.h"
#include "OrriloPlatform/Desktop/UserDirectories.h"
#include "OrriloPlatform/Desktop/X11FocusEvents.h"
#include "OrriloPlatform/Desktop/X11TimestampGuard.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"
#include "OrriloPlatform/Runtime/ProcessArguments.h"
#include "OrriloPlatform/Runtime/ProcessMemory.h"
#include "OrriloPlatform/Runtime/TerminationSignals.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/KeychainStore.h"
#include "Services/QuickLookPreviewController.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/ScreenReaderCatchUp.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/InstallationIdentity.h"
#include "Utilities/ProductIdentifiers.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

int main(int argc, char** argv)
{
    // Before QApplication strips its own options from argv.
    ProcessArguments::capture(argc, argv);
    // Before any thread allocates: large pictures go back to the system when freed.
    ProcessMemory::returnLargeBlocksWhenFreed();

    // The login item starts the application at every login: a session manager that restored it too
    // would start a second one.
    SessionManagerOptOut sessionManagement;
    QApplication application(argc, argv);
    sessionManagement.restore();
    QApplication::setApplicationName(QStringLiteral("Orrilo"));
    // One application per session: a later launch brings the running one forward and ends.
    SingleInstance instance(
        SingleInstance::nameFor(MainBundle::main().bundleIdentifier(),
                                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    if (instance.claim() == SingleInstance::Claim::handedOver)
        return 0;
    QApplication::setQuitOnLastWindowClosed(false);
    // Before any window: each speaks to assistive technologies as it is made, also to one that
    // starts listening after it came up.
    AccessibleControl::installFactory();
    ScreenReaderCatchUp::install();
    TerminationSignals::install();
    // Before any window or drag: no time another program makes up becomes the application's own.
    X11TimestampGuard timestampGuard;
    // Before any window: where the keyboard went is told in the order the application heard it.
    X11FocusEvents focusEvents;
    // One decode limit for every reader, set before anything is decoded: an image whose thumbnail
    // shows also opens in the editor.
    ImageLoader::applyDecodeLimit();

    // The process-wide objects, handed to the delegate, which passes them on.
    const OrriloReleaseTestConfiguration& configuration = OrriloReleaseTestConfiguration::current();
    const InstallationIdentity::Storage identityStorage = KeychainStore::installationIdentityStorage(
        KeychainStore::persistenceBackend(MainBundle::main().bundleIdentifier(), configuration.keychainServiceName()),
        AppDefaults::of(configuration));
    AnalyticsTracker& analyticsTracker =
        AnalyticsTracker::shared([identityStorage] { return InstallationIdentity::current(identityStorage); });
    // The launch post loads the network and the keychain: after the tray icon shows (the delegate
    // releases it), or a moment later should no tray take it in.
    analyticsTracker.holdPosts(3000);
    EditorInteractionLogger editorLogger(configuration.editorInteractionLogFileURL(),
                                         EditorInteractionLogger::standardFallbackLogFilePath(),
                                         ProductIdentifiers::editorLogQueueLabel());
    // A closed editor leaves its pictures' memory behind on the heaps until it is handed back.
    ScreenshotEditorManager editorManager(
        DesktopEditorServices::make(editorLogger, analyticsTracker,
                                    UserDirectories::path(UserDirectories::Kind::downloads)),
        ProcessMemory::releaseFreedMemory);
    AppDelegate delegate(configuration, OrriloReleaseTestDiagnostics::shared(), analyticsTracker, editorManager,
                         QuickLookPreviewController::shared());
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate,
                     [&delegate] { delegate.openIslandToolFromMenu(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    const int status = application.exec();
    // The teardown has run. A clipboard the application owns would go with it: the desktop's
    // clipboard manager takes a copy first, if one runs and answers in time. Some keepers cannot
    // hand a large picture on whole: the application's own keeper looks, and keeps it where none
    // does. What the clipboard holds is taken first, as the hand-over may change it.
    const std::optional<ClipboardKeeperLaunch::Held> picture = ClipboardKeeperLaunch::heldPicture();
    ClipboardManager::handOver();
    if (picture)
        ClipboardKeeperLaunch::start(ClipboardKeeperLaunch::program(), *picture,
                                     ClipboardKeeperLaunch::applicationOwner());
    // Leave without waiting for decodes or posts that other threads still do.
    TerminationSignals::exitImmediately(status);
}
