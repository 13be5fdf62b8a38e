#include "PrivateDisplay.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Puts a stand-in for Xvfb first on the PATH, running that shell script in its place.
void standInForXvfb(TestEnvironment& environment, const QByteArray& script)
{
    const QString folder = environment.path(QStringLiteral("bin"));
    const QString program = writeFile(folder + QStringLiteral("/Xvfb"), "#!/bin/sh\n" + script);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.set("PATH", folder + QLatin1Char(':') + qEnvironmentVariable("PATH"));
}

} // namespace

// A test's X server stays as it is while its short-lived clients (xprop, xdotool) come and go: a
// server that reset whenever its last client left dropped a window manager connecting just then.
TEST(PrivateDisplay, KeepsWhatAClientLeftOnceTheLastClientIsGone)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << display.failure().toStdString();
    int exitCode = -1;
    display.run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("ORRILO_TEST_MARK"),
                 QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("ORRILO_TEST_MARK"),
                 QStringLiteral("kept")},
                &exitCode);
    ASSERT_EQ(exitCode, 0);
    for (int client = 0; client < 5; ++client) {
        SCOPED_TRACE(client);
        EXPECT_TRUE(display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("ORRILO_TEST_MARK")})
                        .contains(QStringLiteral("\"kept\"")));
    }
}

// On a busy machine the server took 13 s to accept clients (it compiles its keymap with another
// program): the display waits for it, as long as it runs.
TEST(PrivateDisplay, WaitsForAServerThatIsSlowToStart)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(server.isEmpty());
    TestEnvironment environment;
    standInForXvfb(environment, "sleep 12\nexec " + server.toUtf8() + " \"$@\"\n");
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << display.failure().toStdString();
    EXPECT_FALSE(display.run(QStringLiteral("xdpyinfo"), {}).isEmpty());
}

// A server that ends at once leaves no name, and says why, in its own words.
TEST(PrivateDisplay, AServerThatEndsSaysWhy)
{
    TestEnvironment environment;
    standInForXvfb(environment, "echo 'Fatal server error: no screens found' >&2\nexit 1\n");
    PrivateDisplay display;
    EXPECT_TRUE(display.name().isEmpty());
    EXPECT_TRUE(display.failure().contains(QStringLiteral("the X server ended (status 1)")))
        << display.failure().toStdString();
    EXPECT_TRUE(display.failure().contains(QStringLiteral("Fatal server error: no screens found")))
        << display.failure().toStdString();
}
