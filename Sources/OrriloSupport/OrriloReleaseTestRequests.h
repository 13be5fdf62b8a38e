#pragma once

#include <QString>

// What a test driver may write into the request file "ingest-screenshot-request.txt": the path of
// a file to ingest, or one of these tokens.
namespace OrriloReleaseTestRequests {

// Asks for an update check instead of an ingest.
inline const QString checkForUpdates = QStringLiteral("__check_for_updates__");

} // namespace OrriloReleaseTestRequests
