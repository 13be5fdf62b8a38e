#pragma once

#include <QUrl>

// Panes of the system's settings application. This desktop has no privacy panes to open: the
// request is logged and nothing else happens.
namespace SystemSettings {

// True when a settings program opened the pane (and so now lies in front); never here.
bool open(const QUrl& paneURL);

} // namespace SystemSettings
