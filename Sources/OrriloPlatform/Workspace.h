#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>

// The desktop's file manager and opener.
namespace Workspace {

// Opens the file manager with the files selected (org.freedesktop.FileManager1.ShowItems on the
// session bus), else opens their folder. Returns whether something was opened.
bool activateFileViewerSelecting(const QStringList& filePaths);
// The icon the desktop shows for the file.
QIcon iconForFile(const QString& path);
bool open(const QUrl& url);

} // namespace Workspace
