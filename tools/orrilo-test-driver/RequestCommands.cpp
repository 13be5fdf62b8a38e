/*
 * Carries out the two request commands. One posts the ingest notification with a path over the
 * D-Bus session bus. The other writes a text into the request file whose path the release-test
 * configuration derives from the environment and an optional diagnostics folder. Each checks its
 * input first, reports problems through fail() and returns an exit code.
 */
#include "RequestCommands.h"

#include "DriverExit.h"
#include "OrriloPlatform/Desktop/DistributedNotificationCenter.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestNotifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace RequestCommands {

int postIngest(const QString& path)
{
    if (path.isEmpty())
        return fail(misuse, QStringLiteral("post-ingest needs a non-empty path"));
    // Checked before posting, so a missing bus is reported with the bus's own error instead of as
    // a failed post.
    if (!QDBusConnection::sessionBus().isConnected())
        return fail(failure,
                    QStringLiteral("no D-Bus session bus: ") + QDBusConnection::sessionBus().lastError().message());
    const QString name = OrriloReleaseTestNotifications::ingestScreenshot();
    if (!DistributedNotificationCenter::post(name, {{QStringLiteral("path"), path}}))
        return fail(failure, QStringLiteral("could not post %1 on the session bus").arg(name));
    QTextStream(stdout) << "Posted " << name << " with path " << path << '\n';
    return success;
}

int writeRequest(const QString& text, const std::optional<QString>& diagnosticsDirectory)
{
    // A text of only white space counts as empty and is treated as wrong usage (2), not as a
    // failed write.
    if (text.trimmed().isEmpty())
        return fail(misuse, QStringLiteral("the request is empty (Orrilo leaves a blank request file alone)"));
    // The same naming as the application: the configuration built from the environment, with the
    // folder from the command line when one is given.
    OrriloReleaseTestConfiguration::Environment environment = OrriloReleaseTestConfiguration::processEnvironment();
    if (diagnosticsDirectory)
        environment.insert(QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), *diagnosticsDirectory);
    const std::optional<QString> requestFile =
        OrriloReleaseTestConfiguration(environment).screenshotIngestRequestFileURL();
    // There is no file when neither the option nor the environment gives a diagnostics folder.
    if (!requestFile)
        return fail(misuse,
                    QStringLiteral("no diagnostics folder: give --diagnostics-dir or set ORRILO_TEST_DIAGNOSTICS_DIR"));

    const QString folder = QFileInfo(*requestFile).absolutePath();
    // The folder is created first, because QSaveFile cannot place its temporary file in a missing
    // folder.
    if (!QDir().mkpath(folder))
        return fail(failure, QStringLiteral("cannot create the diagnostics folder %1").arg(folder));
    // Written beside the request file and renamed into place: the application never reads half a request.
    QSaveFile file(*requestFile);
    if (!file.open(QIODevice::WriteOnly))
        return fail(failure, QStringLiteral("cannot write %1: %2").arg(*requestFile, file.errorString()));
    const QByteArray contents = text.toUtf8();
    // A short write or a failed commit both fail; the request file appears only when commit()
    // succeeds.
    if (file.write(contents) != contents.size() || !file.commit())
        return fail(failure, QStringLiteral("cannot write %1: %2").arg(*requestFile, file.errorString()));
    QTextStream(stdout) << "Wrote " << *requestFile << '\n';
    return success;
}

} // namespace RequestCommands
