#pragma once

#include <QUrl>

// Panes of the system's settings application. This desktop has no privacy panes to open: the
// request is logged and nothing else happens.
namespace SystemSettings {

void open(const QUrl& paneURL);

} // namespace SystemSettings
