/*
 * End-to-end checks of the launch analytics post and of where the installation identifier is kept.
 * Each test starts the real application against a local recording server, a failing or silent one,
 * or a refused port, and checks the single "app_launched" post. The identifier goes to a test
 * secret service entry, to a JSON file store when no session bus is reachable, or to the user
 * defaults for a development bundle. launchAndCollectIdentifier counts requests before each start
 * so every launch's post is read at its own index, and failureLines counts the failure log
 * messages so a test can demand none or one.
 */
#include "AppProcess.h"
#include "OrriloPlatform/Storage/PropertyListSerialization.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "RecordingHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

// Account name shared by the secret-tool lookups and the file store's JSON keys, so both places
// are checked under the same name.
const QString installationAccount = QStringLiteral("installation-id");

// The installation identifier of an "app_launched" post, after checking everything about the post.
QString checkedLaunchPost(const RecordingHttpServer::Request& request)
{
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/app/event");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    const QString version = QRegularExpression::escape(QStringLiteral(ORRILO_EXPECTED_VERSION));
    // The pattern is anchored at both ends, so key order and the absence of whitespace are fixed.
    // Group 1 is a lowercase version 4 UUID: its third block starts with 4 and its fourth with 8,
    // 9, a or b. The escaped version fills both %1 places so its dots match literally, and
    // occurredAt must be UTC to the second with a Z.
    const QRegularExpression wireForm(
        QStringLiteral(
            R"re(^\{"event":"app_launched","installationId":"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})",)re"
            R"re("appVersion":"%1","metadata":\{"appVersion":"%1"\},"occurredAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\}$)re")
            .arg(version));
    const auto match = wireForm.match(QString::fromUtf8(request.body));
    EXPECT_TRUE(match.hasMatch()) << request.body.toStdString();
    // With no match, captured(1) is an empty string, which the callers' isEmpty assertions turn
    // into a stop after this EXPECT has already printed the body.
    return match.captured(1);
}

// A user who has been through the onboarding: the launch post is the only one (a first launch also
// reports the onboarding it shows).
void asReturningUser(const AppProcess& app)
{
    // Written straight into the suite the application reads, so it takes effect only if called
    // before start.
    UserDefaults::suite(app.defaultsSuite())->set(QStringLiteral("onboarding.quick.v3.completed"), true);
}

// Starts the application, waits for its launch post and stops it; the posted identifier.
QString launchAndCollectIdentifier(AppProcess& app, RecordingHttpServer& server)
{
    // A server keeps the requests of earlier launches, so the count before starting locates this
    // launch's post. For a second launch on the same server, before is 1, the wait is for 2
    // requests, and index 1 is read.
    const qsizetype before = server.requests().size();
    asReturningUser(app);
    app.start();
    EXPECT_TRUE(app.waitUntilLaunched()) << app.standardError().toStdString();
    EXPECT_TRUE(server.waitForRequests(before + 1)) << app.standardError().toStdString();
    EXPECT_EQ(app.stop(SIGTERM), 0);
    // Without this guard, a post that never arrived would make at(before) read past the end of the
    // list.
    if (server.requests().size() <= before)
        return QString();
    return checkedLaunchPost(server.requests().at(before));
}

QByteArray secretToolLookup(const QString& service, const QString& account)
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"),
                  {QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), account});
    // The result of the wait is not checked: on a timeout, or if no secret is stored, the output
    // is whatever was read, possibly empty.
    process.waitForFinished(15000);
    return process.readAllStandardOutput();
}

int permissionBits(const QString& path)
{
    struct stat status
    {};
    // The mask keeps the permission bits plus the setuid, setgid and sticky bits. A failed stat
    // gives -1, so a missing path never equals an expected mode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// A copy of the built bundle under another bundle identifier: a development build.
QString developmentBundleExecutable(const TestEnvironment& environment, const QString& bundleIdentifier)
{
    const QString contents = environment.path(QStringLiteral("Development/Orrilo.app/Contents"));
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    const QString executable = contents + QStringLiteral("/MacOS/orrilo");
    // The mode is copied separately on the next line so the copy stays executable.
    QFile::copy(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE), executable);
    QFile::setPermissions(executable, QFile::permissions(QStringLiteral(ORRILO_BUNDLE_EXECUTABLE)));
    // Its plugins too: posts go through one.
    const QDir plugins(QStringLiteral(ORRILO_BUNDLE_DIR "/Contents/PlugIns"));
    QDir().mkpath(contents + QStringLiteral("/PlugIns"));
    for (const QString& plugin : plugins.entryList(QDir::Files)) {
        const QString copy = contents + QStringLiteral("/PlugIns/") + plugin;
        QFile::copy(plugins.filePath(plugin), copy);
        QFile::setPermissions(copy, QFile::permissions(plugins.filePath(plugin)));
    }
    const QByteArray original = readFile(QStringLiteral(ORRILO_BUNDLE_DIR "/Contents/Info.plist"));
    // An unreadable property list becomes an empty map, and the copy's Info.plist then holds only
    // the bundle identifier.
    QVariantMap info = PropertyListSerialization::read(original).value_or(QVariantMap()).toMap();
    info.insert(QStringLiteral("CFBundleIdentifier"), bundleIdentifier);
    writeFile(contents + QStringLiteral("/Info.plist"), PropertyListSerialization::write(info));
    return executable;
}

qsizetype failureLines(const QByteArray& log)
{
    // Sum of the three failure messages the application logs, so a result of 1 means exactly one
    // failure report in all.
    return log.count("Analytics event rejected by backend: ") + log.count("Failed to send analytics event ")
           + log.count("Unable to resolve analytics endpoint.");
}

} // namespace

TEST(Analytics, TheLaunchIsPostedWithOneIdentifierKeptInTheTestKeychainService)
{
    TestEnvironment environment;
    RecordingHttpServer server;
    // A fresh service name per run keeps the lookup from seeing entries left by other runs; it is
    // cleared again at the end.
    const QString service = QStringLiteral("orrilo.e2e.") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    AppProcess first(environment);
    first.environment.insert(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), service);
    first.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), server.baseURL());
    const QString identifier = launchAndCollectIdentifier(first, server);
    ASSERT_FALSE(identifier.isEmpty());
    EXPECT_EQ(failureLines(first.standardError()), 0) << first.standardError().toStdString();

    // A base URL with a path still posts to the root endpoint, and the identifier stays.
    AppProcess second(environment);
    second.environment.insert(QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), service);
    // checkedLaunchPost still requires the path /api/app/event, so this launch passes only if the
    // base URL's own path is not prefixed to the endpoint.
    second.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), server.baseURL() + QStringLiteral("/some/base"));
    EXPECT_EQ(launchAndCollectIdentifier(second, server), identifier);

    // The raw output of secret-tool must equal the identifier's bytes exactly, with no trailing
    // newline.
    EXPECT_EQ(secretToolLookup(service, installationAccount), identifier.toUtf8());
    QProcess::execute(QStringLiteral("secret-tool"), {QStringLiteral("clear"), QStringLiteral("service"), service,
                                                      QStringLiteral("account"), installationAccount});
}

TEST(Analytics, WithoutASecretServiceTheIdentifierIsKeptInTheOwnersFileStore)
{
    TestEnvironment environment;
    RecordingHttpServer server;
    QStringList identifiers;
    for (int launch = 0; launch < 2; ++launch) {
        AppProcess app(environment);
        // The session bus address names a socket that is never created in the test folder, so no
        // secret service can be reached.
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=") + environment.path(QStringLiteral("no-bus")));
        app.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), server.baseURL());
        identifiers.append(launchAndCollectIdentifier(app, server));
    }
    ASSERT_FALSE(identifiers[0].isEmpty());
    EXPECT_EQ(identifiers[1], identifiers[0]);

    const QString folder = environment.dataHome() + QStringLiteral("/orrilo-keychain");
    const QString store = folder + QStringLiteral("/generic-passwords.json");
    const QJsonObject items = QJsonDocument::fromJson(readFile(store)).object();
    // Expected store layout: service "app.orrilo.credentials", then the account, then the
    // identifier encoded in base64.
    EXPECT_EQ(QByteArray::fromBase64(items.value(QStringLiteral("app.orrilo.credentials"))
                                         .toObject()
                                         .value(installationAccount)
                                         .toString()
                                         .toLatin1()),
              identifiers[0].toUtf8())
        << readFile(store).toStdString();
    // The folder must be owner-only (rwx) and the file owner read/write only.
    EXPECT_EQ(permissionBits(folder), 0700);
    EXPECT_EQ(permissionBits(store), 0600);
}

TEST(Analytics, ADevelopmentBuildKeepsTheIdentifierInTheUserDefaults)
{
    TestEnvironment environment;
    RecordingHttpServer server;
    const QString bundleIdentifier = QStringLiteral("app.orrilo.Orrilo.e2e-development");
    AppProcess app(environment);
    app.executable = developmentBundleExecutable(environment, bundleIdentifier);
    app.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), server.baseURL());
    const QString identifier = launchAndCollectIdentifier(app, server);
    ASSERT_FALSE(identifier.isEmpty());

    const UserDefaults suite = *UserDefaults::suite(app.defaultsSuite());
    // With this bundle identifier the key reads
    // "orrilo.credentials.app.orrilo.Orrilo.e2e-development.dev.installation-id".
    const QString key =
        QStringLiteral("orrilo.credentials.") + bundleIdentifier + QStringLiteral(".dev.installation-id");
    EXPECT_EQ(suite.dataForKey(key), identifier.toUtf8());
    // The development identifier must not appear under the release service; an empty lookup also
    // passes.
    EXPECT_NE(secretToolLookup(QStringLiteral("app.orrilo.credentials"), installationAccount), identifier.toUtf8());
}

TEST(Analytics, ABackendThatFailsCostsTheApplicationOneLogLine)
{
    // One server answers with a server error and the other never answers; the third case uses a
    // port where connections are refused.
    RecordingHttpServer rejecting(RecordingHttpServer::Answer::serverError);
    RecordingHttpServer silent(RecordingHttpServer::Answer::none);
    const struct
    {
        const char* name;
        QString base;
        QByteArray line;
    } cases[] = {
        {"500", rejecting.baseURL(), "Analytics event rejected by backend: app_launched\n"},
        {"no answer", silent.baseURL(), "Failed to send analytics event app_launched: The request timed out.\n"},
        {"refused", QStringLiteral("http://127.0.0.1:%1").arg(RecordingHttpServer::refusedPort()),
         "Failed to send analytics event app_launched: Connection refused\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestEnvironment environment;
        AppProcess app(environment);
        app.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), testCase.base);
        asReturningUser(app);
        app.start();
        ASSERT_TRUE(app.waitUntilLaunched()) << app.standardError().toStdString();
        // The wait is long because the silent case logs its line only once the request times out.
        EXPECT_TRUE(app.waitFor([&] { return app.standardError().contains(testCase.line); }, 30000))
            << app.standardError().toStdString();
        // A failed post must not end the application.
        EXPECT_TRUE(app.isRunning());
        EXPECT_EQ(app.stop(SIGTERM), 0);
        // Checked after the stop so every logged line is collected: exactly one failure report per
        // launch, never repeated.
        EXPECT_EQ(failureLines(app.standardError()), 1) << app.standardError().toStdString();
    }
}

TEST(Analytics, QuittingWhileAPostWaitsForAnAnswerEndsCleanly)
{
    TestEnvironment environment;
    RecordingHttpServer silent(RecordingHttpServer::Answer::none);
    AppProcess app(environment);
    app.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), silent.baseURL());
    asReturningUser(app);
    app.start();
    ASSERT_TRUE(app.waitUntilLaunched()) << app.standardError().toStdString();
    // Waiting until the silent server holds the post makes the stop arrive while the request is
    // still pending; the exit code must then be 0 and no failure line may appear.
    ASSERT_TRUE(silent.waitForRequests(1));
    EXPECT_EQ(app.stop(SIGTERM), 0);
    EXPECT_EQ(failureLines(app.standardError()), 0) << app.standardError().toStdString();
}
