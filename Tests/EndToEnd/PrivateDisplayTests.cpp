#include "PrivateDisplay.h"

#include <gtest/gtest.h>

// A test's X server stays as it is while its short-lived clients (xprop, xdotool) come and go: a
// server that reset whenever its last client left dropped a window manager connecting just then.
TEST(PrivateDisplay, KeepsWhatAClientLeftOnceTheLastClientIsGone)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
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
