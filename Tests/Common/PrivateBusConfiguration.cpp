/*
 * Builds a folder that a private D-Bus daemon can be pointed at: a services subfolder with copies
 * of the chosen installed .service files, and a bus.conf filled in from the template. Any failing
 * step returns an empty string, so callers only need to check the result: making the folder,
 * copying a file that was found, or opening, writing or flushing the configuration.
 */
#include "PrivateBusConfiguration.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// The standard session bus's policy and limits, without its service folders.
const char* const configurationTemplate =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_incoming_unix_fds">250000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_outgoing_unix_fds">250000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
  <limit name="pending_fd_timeout">150000</limit>
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_incomplete_connections">10000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_pending_service_starts">10000</limit>
  <limit name="max_names_per_connection">50000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
)";

} // namespace

QString writePrivateBusConfiguration(const QString& folder, const QStringList& services)
{
    const QString serviceFolder = folder + QStringLiteral("/services");
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(serviceFolder))
        return {};
    for (const QString& service : services) {
        // Where the machine keeps it, if it has it: the data folders the standard session bus reads.
        const QString installed =
            QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   QStringLiteral("dbus-1/services/") + service + QStringLiteral(".service"));
        // A service that locate does not find gives an empty path and is skipped. QFile::copy does
        // not overwrite, so a .service file left in the folder by an earlier call makes the copy
        // fail, and the whole call then returns empty.
        if (!installed.isEmpty()
            && !QFile::copy(installed, serviceFolder + QLatin1Char('/') + service + QStringLiteral(".service")))
            return {};
    }
    const QString path = folder + QStringLiteral("/bus.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // Both paths are HTML-escaped because they go inside XML elements, where a folder name with &
    // or < would break bus.conf. %1 becomes the listen folder and %2 the service folder.
    const QString configuration =
        QString::fromUtf8(configurationTemplate).arg(folder.toHtmlEscaped(), serviceFolder.toHtmlEscaped());
    if (file.write(configuration.toUtf8()) < 0 || !file.flush())
        return {};
    return path;
}
