/*
 * End-to-end tests of the application's shell on a real X display: the status item with and
 * without a tray host, hover and clicks on its item window, and an update check that ends on the
 * no-update path. External X tools run through runTool, and waitForWindow polls xdotool until a
 * visible window with an exact title exists. Tests that need a display skip when DISPLAY is empty.
 * Each test starts an AppProcess in a TestEnvironment, waits for it to launch or be ready, and
 * expects exit code 0 after SIGTERM.
 */
#include "AppProcess.h"
#include "OrriloPlatform/Files/FileCopy.h"
#include "RecordingHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

bool hasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

// Returns the tool's trimmed standard output. On a timeout it kills the process, waits up to 2 s,
// and returns empty, so callers cannot tell "no output" from "did not finish".
QString runTool(const QString& program, const QStringList& arguments, int timeoutMilliseconds = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMilliseconds)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The X window with exactly this title, once it is mapped; empty when none comes.
QString waitForWindow(const QString& title, int timeoutMilliseconds = 10000)
{
    QString id;
    // The caller checks for an empty identifier.
    (void)QTest::qWaitFor(
        [&] {
            // xdotool prints one id per matching window; only the first line is kept. The escaped,
            // anchored title means "Orrilo" does not also match "Orrilo Settings".
            id = runTool(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')})
                     .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        },
        timeoutMilliseconds);
    return id;
}

// An XEmbed tray host on the test session's display, ended with the test.
class TrayHost
{
public:
    // Docks trayer at the bottom-right edge as a 120 by 32 pixel strip.
    bool start()
    {
        m_process.start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                         QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                         QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
        if (!m_process.waitForStarted(5000))
            return false;
        // The host owns the tray selection once it has mapped its window.
        return !waitForWindow(QStringLiteral("panel")).isEmpty() || m_process.state() == QProcess::Running;
    }
    // Terminates trayer, waits 3 s, and only then kills it. A process that never started is left
    // alone.
    ~TrayHost()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    QProcess m_process;
};

bool itemWindowIsMapped()
{
    // The item has a window of its own when the root's tree lists one titled "Status item". A
    // timed-out xwininfo gives empty output, which reads as not mapped.
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
        .contains(QStringLiteral("\"Status item\""));
}

} // namespace

TEST(Shell, TheStatusItemShowsWithoutATray)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs the test session's X display";
    TestEnvironment environment;
    AppProcess app(environment);
    // The xcb platform makes the item an X window that xdotool and xwininfo can see.
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.start();
    ASSERT_TRUE(app.waitUntilLaunched()) << app.standardError().toStdString();
    EXPECT_TRUE(app.waitFor([&] { return app.state() && app.state()->statusItemVisible; }));
    EXPECT_TRUE(itemWindowIsMapped());
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(Shell, TheStatusItemShowsInATray)
{
    if (!hasDisplay() || QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs the test session's X display and trayer";
    // Declared before the app, so the host is up before the app starts and is destroyed after it.
    TrayHost tray;
    ASSERT_TRUE(tray.start());
    TestEnvironment environment;
    AppProcess app(environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.start();
    ASSERT_TRUE(app.waitUntilLaunched()) << app.standardError().toStdString();
    EXPECT_TRUE(app.waitFor([&] { return app.state() && app.state()->statusItemVisible; }));
    // In the tray, not in a window of its own.
    EXPECT_FALSE(itemWindowIsMapped());
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(Shell, AnUpdateCheckRequestEndsInTheNoUpdatePath)
{
    TestEnvironment environment;
    RecordingHttpServer backend;
    AppProcess app(environment);
    app.environment.insert(QStringLiteral("ORRILO_API_BASE_URL"), backend.baseURL());
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    writeFile(app.diagnosticsFolder() + QStringLiteral("/ingest-screenshot-request.txt"), "__check_for_updates__\n");
    // Event names in the order they must occur.
    const QStringList expected{"release_test_update_check_consumed", "brisel_update_check_requested",
                               "brisel_no_update_found", "brisel_modal_alert_will_show", "brisel_modal_alert_did_show"};
    QStringList names;
    ASSERT_TRUE(app.waitFor([&] {
        names.clear();
        for (const QJsonObject& event : app.events()) {
            const QString name = event.value(QStringLiteral("name")).toString();
            if (expected.contains(name))
                names << name;
        }
        // Keeps only the expected names, in event order, and waits until there are at least five.
        // The following EXPECT_EQ then rejects a wrong order or a repeat: a doubled
        // brisel_no_update_found would give six names and fail.
        return names.size() >= expected.size();
    })) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(names, expected);
    const QJsonObject noUpdate = app.events(QStringLiteral("brisel_no_update_found")).first();
    // The no-update event must still report a non-empty error in its metadata.
    EXPECT_FALSE(
        noUpdate.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("error")).toString().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Bodies that are not a JSON object parse to an empty object and never match.
            for (const auto& request : backend.requests())
                if (QJsonDocument::fromJson(request.body).object().value(QStringLiteral("event"))
                    == QStringLiteral("update_check_requested"))
                    return true;
            return false;
        },
        15000));
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST(Shell, TheItemWindowOpensTheActionsOnHoverAndTogglesThemOnClicks)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs the test session's X display";
    TestEnvironment environment;
    AppProcess app(environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    const QString item = waitForWindow(QStringLiteral("Status item"));
    ASSERT_FALSE(item.isEmpty());
    const QString geometry = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), item});
    const QRegularExpressionMatch position =
        QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(geometry);
    ASSERT_TRUE(position.hasMatch()) << geometry.toStdString();
    // The pointer goes 8 and 11 pixels into the item window from its top-left corner, so it rests
    // inside the item rather than on its edge.
    const QString x = QString::number(position.captured(1).toInt() + 8);
    const QString y = QString::number(position.captured(2).toInt() + 11);
    // The actions count as shown while a visible window titled exactly "Orrilo" exists.
    auto actionsShown = [] {
        return !runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--name"), QStringLiteral("^Orrilo$")})
                    .isEmpty();
    };

    // Resting on the item opens the actions after a short hover.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), x, y});
    EXPECT_TRUE(QTest::qWaitFor(actionsShown, 20000));
    // A click closes them; the next one opens them again.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !actionsShown(); }, 20000));
    runTool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor(actionsShown, 20000));
    // A press elsewhere on the desktop closes them.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("600"),
                                        QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                                        QStringLiteral("0.15"), QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !actionsShown(); }, 20000));
    EXPECT_EQ(app.stop(SIGTERM), 0);
}
