#pragma once

#include <QString>

// Names of the notifications a test driver posts to a running application.
namespace OrriloReleaseTestNotifications {

// "<reverse-DNS prefix of the release bundle identifier>.release-test.ingest-screenshot"; the
// file to ingest travels under the user-info key "path".
QString ingestScreenshot();

} // namespace OrriloReleaseTestNotifications
