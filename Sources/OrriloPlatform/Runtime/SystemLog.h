#pragma once

#include <QString>

// The system log: one plain line per message on standard error and in syslog.
namespace SystemLog {

void log(const QString& message);
// A message of a named subsystem and category (shown as "[category]" in syslog only).
void log(const QString& subsystem, const QString& category, const QString& message);

} // namespace SystemLog
