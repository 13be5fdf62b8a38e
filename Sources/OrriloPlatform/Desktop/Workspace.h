#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop's file manager and opener. GUI thread only.
namespace Workspace {

// Opens the file manager with the files selected (org.freedesktop.FileManager1.ShowItems on the
// session bus, not waited for; should the call fail, the folders are opened then), else opens the
// files' folders. Returns whether the file manager was asked or a folder was opened.
bool activateFileViewerSelecting(const QStringList& filePaths);
// The icon the desktop shows for the file (by its type; a plain file icon without an icon theme).
QIcon iconForFile(const QString& path);
bool open(const QUrl& url);

} // namespace Workspace
