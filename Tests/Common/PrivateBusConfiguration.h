#pragma once

#include <QString>
#include <QStringList>

// The configuration of a session bus of a test's own: the session bus's rules, but the services it
// starts on demand are only those the test provides, never all the machine has installed (a desktop
// portal, the accessibility bus, a file manager), which would start, outlast and slow the test.
// `services` names installed services the test does want (their .service files are copied in;
// one the machine lacks is left out, as on a desktop without it).
// Writes `folder`/bus.conf and `folder`/services/; returns the configuration's path, or an empty
// string when it could not be written.
QString writePrivateBusConfiguration(const QString& folder, const QStringList& services = {});
