#pragma once

#include <QString>
#include <optional>

// Requests to a running Orrilo: the ingest notification on the session bus and the request file
// in the diagnostics folder. Each returns the exit code.
namespace RequestCommands {

int postIngest(const QString& path);
int writeRequest(const QString& text, const std::optional<QString>& diagnosticsDirectory);

} // namespace RequestCommands
