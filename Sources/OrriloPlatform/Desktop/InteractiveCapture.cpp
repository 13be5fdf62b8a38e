/*
 * Starts the desktop's own screenshot tools in two ways. startRegionCapture runs the first
 * region-capture program found on the search path, detached, and watches its process through
 * ProcessExitWatch to report when it ends. openScreenshotApplication asks the desktop portal for
 * an interactive screenshot. A ScreenshotResponse owned by this object waits for the portal's
 * answer, copies the picture, reports failures through the caller's callback and then deletes
 * itself. The subscription to the answer is made before the request is sent.
 */
#include "OrriloPlatform/Desktop/InteractiveCapture.h"

#include "OrriloPlatform/Runtime/ProcessExitWatch.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Waits for the portal's answer to one screenshot request and copies the picture it names.
class ScreenshotResponse : public QObject
{
    Q_OBJECT

public:
    // onFailure may be empty; fail then only deletes the object.
    ScreenshotResponse(QString filePath, std::function<void(const QString&)> onFailure, QObject* parent)
        : QObject(parent), m_filePath(std::move(filePath)), m_onFailure(std::move(onFailure))
    {
    }

    void fail(const QString& error)
    {
        if (m_onFailure)
            m_onFailure(error);
        deleteLater();
    }

public slots:
    void onResponse(uint response, const QVariantMap& results)
    {
        // 0: the user took a picture; anything else: cancelled or ended.
        if (response == 0) {
            // A picture named by a non-file URI, or a failed copy, counts as a failure.
            // QFile::copy does not overwrite, so an existing file at m_filePath also makes it
            // fail.
            const QUrl uri(results.value(QStringLiteral("uri")).toString());
            if (!uri.isLocalFile() || !QFile::copy(uri.toLocalFile(), m_filePath)) {
                fail(QStringLiteral("The screenshot could not be copied to ") + m_filePath);
                return;
            }
        }
        // A cancellation is not reported to onFailure. Either way the object deletes itself after
        // this single answer.
        deleteLater();
    }

private:
    QString m_filePath;
    std::function<void(const QString&)> m_onFailure;
};

} // namespace

QList<InteractiveCapture::Tool> InteractiveCapture::regionCaptureTools()
{
    const QString file = QStringLiteral("%f");
    return {
        {QStringLiteral("gnome-screenshot"), {QStringLiteral("-a"), QStringLiteral("-f"), file}},
        {QStringLiteral("spectacle"),
         {QStringLiteral("-r"), QStringLiteral("-b"), QStringLiteral("-n"), QStringLiteral("-o"), file}},
        {QStringLiteral("flameshot"), {QStringLiteral("gui"), QStringLiteral("-p"), file}},
        {QStringLiteral("xfce4-screenshooter"), {QStringLiteral("-r"), QStringLiteral("-s"), file}},
        {QStringLiteral("maim"), {QStringLiteral("-s"), file}},
        {QStringLiteral("scrot"), {QStringLiteral("-s"), file}},
    };
}

InteractiveCapture::InteractiveCapture(QStringList searchPath, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_searchPath(std::move(searchPath)), m_bus(std::move(bus))
{
}

bool InteractiveCapture::startRegionCapture(const QString& filePath, QString* error)
{
    QStringList names;
    for (const Tool& tool : regionCaptureTools()) {
        names.append(tool.program);
        // With an empty search path, findExecutable searches PATH.
        const QString executable = QStandardPaths::findExecutable(tool.program, m_searchPath);
        if (executable.isEmpty())
            continue;
        QStringList arguments;
        for (const QString& argument : tool.arguments)
            arguments.append(argument == QLatin1String("%f") ? filePath : argument);
        QProcess process;
        process.setProgram(executable);
        process.setArguments(arguments);
        // Standard input is the null device, so the tool cannot read the application's input.
        process.setStandardInputFile(QProcess::nullDevice());
        qint64 processID = 0;
        // An installed tool that fails to start ends the search with its error; later tools are
        // not tried.
        if (process.startDetached(&processID)) {
            // The watch of an earlier capture is replaced. Because m_running is a QPointer, a
            // watch already deleted elsewhere reads as null here.
            delete m_running;
            m_tool = tool.program;
            m_running = new ProcessExitWatch(processID, this);
            // The older watch is deleted above, so regionCaptureEnded is emitted for the most
            // recently started tool only.
            connect(m_running, &ProcessExitWatch::exited, this, &InteractiveCapture::regionCaptureEnded);
            return true;
        }
        if (error)
            *error = executable + QStringLiteral(": ") + process.errorString();
        return false;
    }
    if (error)
        *error = QStringLiteral("No region-capture tool is installed (") + names.join(QStringLiteral(", "))
                 + QLatin1Char(')');
    return false;
}

// False before any capture and once the most recently started tool has exited.
bool InteractiveCapture::isRegionCaptureRunning() const { return m_running && !m_running->hasExited(); }

void InteractiveCapture::openScreenshotApplication(const QString& filePath,
                                                   std::function<void(const QString& error)> onFailure)
{
    // Parented to this, so an unanswered request lives no longer than the InteractiveCapture.
    auto* response = new ScreenshotResponse(filePath, std::move(onFailure), this);
    if (!m_bus.isConnected()) {
        response->fail(QStringLiteral("No session bus to reach the desktop portal"));
        return;
    }
    // The portal answers on a request object named after our bus name and this token; listen
    // there before asking, so an early answer is not missed.
    const QString token = QStringLiteral("orrilo") + QUuid::createUuid().toString(QUuid::Id128);
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    m_bus.connect(portalService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                  QStringLiteral("Response"), response, SLOT(onResponse(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    // The empty string is the parent-window identifier; handle_token makes the portal answer on
    // the requestPath built above.
    call << QString() << QVariantMap{{QStringLiteral("interactive"), true}, {QStringLiteral("handle_token"), token}};
    // The watcher is parented to response, so it is deleted along with it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), response);
    connect(watcher, &QDBusPendingCallWatcher::finished, response, [response](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        // Only a failed call is reported here; the picture itself arrives through onResponse.
        if (reply.isError())
            response->fail(reply.error().message());
    });
}

#include "InteractiveCapture.moc"
