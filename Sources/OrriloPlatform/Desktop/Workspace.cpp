/*
 * Hands work to the desktop. It shows files selected in a file manager through the FileManager1
 * service on the session bus, falling back to opening the files' folders with the default opener.
 * It also finds an icon for a file by its type, falling through theme, provider and style in turn,
 * and opens URLs.
 */
#include "OrriloPlatform/Desktop/Workspace.h"

#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool fileManagerAvailable(const QDBusConnection& bus)
{
    // The service counts when it is already on the bus or when the bus can start it on request.
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(fileManagerService))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(fileManagerService);
}

bool openFolders(const QStringList& filePaths)
{
    // Each parent folder is opened once, so ten files in one folder open one window.
    QStringList folders;
    for (const QString& path : filePaths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    bool opened = false;
    for (const QString& folder : folders)
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) || opened;
    return opened;
}

} // namespace

namespace Workspace {

bool activateFileViewerSelecting(const QStringList& filePaths)
{
    if (filePaths.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!fileManagerAvailable(bus))
        return openFolders(filePaths);

    QStringList uris;
    for (const QString& path : filePaths)
        uris.append(QString::fromUtf8(PathEncoding::fileUrl(QFileInfo(path).absoluteFilePath()).toEncoded()));
    QDBusMessage call =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes the URI list and a startup id, sent here empty.
    call << uris << QString();
    // Starting a file manager may take a while: do not wait for it here. When it fails, open the
    // folders instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, filePaths] {
        watcher->deleteLater();
        if (watcher->isError()) {
            SystemLog::log(QStringLiteral("Failed to show files in the file manager: ") + watcher->error().message());
            openFolders(filePaths);
        }
    });
    // True means only that the request was sent. A failure is handled later, in the lambda.
    return true;
}

QIcon iconForFile(const QString& path)
{
    const QFileInfo info(path);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // The type's own icon first, then its generic one, then the platform file icon provider, and
    // last the style's plain file icon.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (!icon.isNull())
        return icon;
    icon = QFileIconProvider().icon(info);
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

bool open(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace Workspace
