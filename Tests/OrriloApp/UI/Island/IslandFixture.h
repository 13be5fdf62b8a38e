/*
 * A test fixture that builds a full island controller over a real library: a private D-Bus daemon
 * with a fake desktop portal feeds an Appearance object, an editor manager and quick-look
 * controller are built alongside, and the screenshot folder preference points at the library
 * folder. Tests call makeController once, after which panel() and store() reach the controller's
 * panel and the store it was built on. The clock and the folder-access counter are plain fields
 * that tests read or set directly. cornerFrame gives the rectangle the panel is expected to take
 * in the screen's bottom-right corner.
 */
#pragma once

#include "DBusDaemon.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "FakeDesktopPortal.h"
#include "LibraryFixture.h"
#include "Models/PinnedRecord.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotLocationResolver.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Island/IslandOverlayController.h"
#include "UI/Island/IslandOverlayPresentationState.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/IslandPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <memory>

// An island on a real library: its own home, settings, screenshot folder, a desktop portal on a bus
// of its own, and a clock the test moves.
struct IslandFixture
{
    LibraryFixture library;
    DBusDaemon bus;
    std::unique_ptr<FakeDesktopPortal> portal;
    // Starts as an unconnected connection with an empty name; the constructor replaces it with one
    // on the private bus.
    QDBusConnection connection{QString()};
    std::unique_ptr<Appearance> appearance;
    EditorInteractionLogger editorLogger{library.environment.path(QStringLiteral("logs/editor.log")),
                                         library.environment.path(QStringLiteral("logs/editor-fallback.log"))};
    ScreenshotEditorManager editorManager{DesktopEditorServices::make(
        editorLogger, library.tracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))};
    QuickLookPreviewController quickLook;
    // Returned by the controller's clock callback, so a test moves time by assigning to this
    // field.
    double now = 100;
    int folderAccessRequests = 0;
    ScreenshotSaveLocation desktopLocation{{DesktopEnvironment::other, nullptr, [](const QString&) { return false; }}};
    std::unique_ptr<IslandOverlayController> controller;

    IslandFixture()
    {
        // The connection name has a fresh UUID in it, so each fixture registers a name that no
        // earlier fixture used.
        connection =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("island-") + QUuid::createUuid().toString());
        portal = std::make_unique<FakeDesktopPortal>(bus.address());
        portal->setAppearanceSetting(QStringLiteral("color-scheme"), 2, false);
        portal->setAppearanceSetting(QStringLiteral("contrast"), 0, false);
        // Built only after the portal holds its colour-scheme and contrast settings, and on the
        // connection to the portal's bus.
        appearance = std::make_unique<Appearance>(connection);
        // The screenshot folder the island reports on, where the system saves screenshots.
        ScreenCapturePreferences::setValue(QStringLiteral("location"), library.folder);
    }

    ~IslandFixture()
    {
        // The controller is dropped first because it holds a reference to *appearance; appearance
        // goes next, and only then is the named connection it used disconnected.
        controller.reset();
        appearance.reset();
        QDBusConnection::disconnectFromBus(connection.name());
    }

    // `keyboardKeptElsewhere`: whether another window of the application keeps the keyboard.
    IslandOverlayController& makeController(std::function<bool()> keyboardKeptElsewhere = {})
    {
        // The store is built here, so the store the controller holds and the one store() returns
        // are the same.
        library.makeStore();
        controller = std::make_unique<IslandOverlayController>(
            library.settings, *library.store, editorManager, quickLook, *appearance,
            [this] {
                return ScreenshotLocationResolver::resolveFolder(library.settings, OrriloReleaseTestConfiguration({}),
                                                                 desktopLocation);
            },
            nullptr, [this] { return now; }, std::move(keyboardKeptElsewhere));
        // Each folderAccessRequested signal bumps the counter, so a test can check how many were
        // raised.
        QObject::connect(controller.get(), &IslandOverlayController::folderAccessRequested,
                         [this] { ++folderAccessRequests; });
        return *controller;
    }

    ScreenshotStore& store() { return *library.store; }
    IslandPanel& panel() { return controller->panel(); }

    // A screenshot in the library, selected.
    QString addScreenshot(const QString& name, QColor color = Qt::darkCyan)
    {
        const QString path = library.makeImage(name, QSize(320, 200), color);
        store().ingestScreenshot(path, std::nullopt);
        return path;
    }

    void pin(const QStringList& paths)
    {
        QList<PinnedRecord> records;
        for (const QString& path : paths)
            records.append({path, true});
        writeFile(library.supportFolder + QStringLiteral("/pinned.json"), PinnedRecord::encodeList(records));
    }

    static QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The frame sits 12 pixels in from the right and bottom of the available area. QRect's right()
    // and bottom() are inclusive, hence the + 1: for a 1920 by 1080 area at the origin and side
    // 232, x = 1919 + 1 - 232 - 12 = 1676 and y = 1079 + 1 - 232 - 12 = 836.
    static QRect cornerFrame(int side)
    {
        const QRect area = availableArea();
        return QRect(area.right() + 1 - side - 12, area.bottom() + 1 - side - 12, side, side);
    }
};
