/*
 * Tests OrriloReleaseTestConfiguration, which is built from an explicit Environment map, and the
 * release-test notification name. The harness turns on from a truthy ORRILO_INTERNAL_TESTING or
 * from any non-blank value among the listed ORRILO_TEST_ variables. Values are trimmed, and the
 * diagnostics files are named inside the diagnostics folder. The editor log follows the XDG state
 * folder of the given environment only. current() must keep its first result after the process
 * environment changes.
 */
#include "OrriloPlatform/Runtime/UserAccount.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestNotifications.h"
#include "TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

using Environment = OrriloReleaseTestConfiguration::Environment;

// With no variables, every optional accessor is empty and the run ID falls back to local.
TEST(OrriloReleaseTestConfiguration, AnEmptyEnvironmentLeavesTheHarnessOff)
{
    const OrriloReleaseTestConfiguration configuration{Environment{}};
    EXPECT_FALSE(configuration.isEnabled());
    EXPECT_EQ(configuration.runID(), QStringLiteral("local"));
    EXPECT_FALSE(configuration.defaultsSuiteName());
    EXPECT_FALSE(configuration.appSupportDirectory());
    EXPECT_FALSE(configuration.screenshotDirectory());
    EXPECT_FALSE(configuration.keychainServiceName());
    EXPECT_FALSE(configuration.diagnosticsDirectory());
    EXPECT_FALSE(configuration.enableInstallPrompt());
    EXPECT_FALSE(configuration.stateFileURL());
    EXPECT_FALSE(configuration.eventsFileURL());
    EXPECT_FALSE(configuration.screenshotIngestRequestFileURL());
    EXPECT_FALSE(configuration.userDefaults());
    // Without HOME, the user database's home holds the log folder.
    EXPECT_EQ(configuration.editorInteractionLogFileURL(),
              UserAccount::homeFolder() + QStringLiteral("/.local/state/Orrilo/editor-interactions.log"));
}

TEST(OrriloReleaseTestConfiguration, DecidesWhetherTheHarnessIsOn)
{
    // Traced: " TRUE \n" is on, so the flag is trimmed and read without regard to case, while y
    // and enabled are off. A run ID turns the harness on even beside a false flag, but an
    // all-blank one does not. Any value of the install-prompt variable turns the harness on, but
    // only true also turns the prompt on.
    const struct
    {
        Environment environment;
        bool enabled;
        bool installPrompt;
    } cases[] = {
        {{{"ORRILO_INTERNAL_TESTING", " TRUE \n"}}, true, false},
        {{{"ORRILO_INTERNAL_TESTING", "Yes"}}, true, false},
        {{{"ORRILO_INTERNAL_TESTING", "on"}}, true, false},
        {{{"ORRILO_INTERNAL_TESTING", "1"}}, true, false},
        {{{"ORRILO_INTERNAL_TESTING", "0"}}, false, false},
        {{{"ORRILO_INTERNAL_TESTING", "false"}}, false, false},
        {{{"ORRILO_INTERNAL_TESTING", "y"}}, false, false},
        {{{"ORRILO_INTERNAL_TESTING", "enabled"}}, false, false},
        {{{"ORRILO_INTERNAL_TESTING", "false"}, {"ORRILO_TEST_RUN_ID", "run-7"}}, true, false},
        {{{"ORRILO_TEST_ENABLE_INSTALL_PROMPT", "0"}}, true, false},
        {{{"ORRILO_TEST_ENABLE_INSTALL_PROMPT", "true"}}, true, true},
        {{{"ORRILO_TEST_RUN_ID", "   "}}, false, false},
        {{{"ORRILO_TEST_DEFAULTS_SUITE", "suite"}}, true, false},
        {{{"ORRILO_TEST_APP_SUPPORT_DIR", "/tmp/a"}}, true, false},
        {{{"ORRILO_TEST_SCREENSHOT_DIR", "/tmp/s"}}, true, false},
        {{{"ORRILO_TEST_KEYCHAIN_SERVICE", "svc"}}, true, false},
        {{{"ORRILO_TEST_DIAGNOSTICS_DIR", "/tmp/d"}}, true, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.environment.keys().join(QLatin1Char(',')).toStdString());
        const OrriloReleaseTestConfiguration configuration(testCase.environment);
        EXPECT_EQ(configuration.isEnabled(), testCase.enabled);
        EXPECT_EQ(configuration.enableInstallPrompt(), testCase.installPrompt);
    }
}

TEST(OrriloReleaseTestConfiguration, ReadsTrimmedValuesAndTheFilesOfTheDiagnosticsFolder)
{
    TestEnvironment environment;
    // Traced: " /tmp/diag/ " loses its spaces and trailing slash, and the three files are joined
    // under /tmp/diag. The relative shots becomes absolute against the current directory.
    const OrriloReleaseTestConfiguration configuration(Environment{
        {"ORRILO_TEST_RUN_ID", " run-1 "},
        {"ORRILO_TEST_DEFAULTS_SUITE", " orrilo.tests\n"},
        {"ORRILO_TEST_DIAGNOSTICS_DIR", " /tmp/diag/ "},
        {"ORRILO_TEST_SCREENSHOT_DIR", "shots"},
        {"ORRILO_TEST_KEYCHAIN_SERVICE", "  svc  "},
    });
    EXPECT_EQ(configuration.runID(), QStringLiteral("run-1"));
    EXPECT_EQ(configuration.defaultsSuiteName(), QStringLiteral("orrilo.tests"));
    EXPECT_EQ(configuration.keychainServiceName(), QStringLiteral("svc"));
    EXPECT_EQ(configuration.diagnosticsDirectory(), QStringLiteral("/tmp/diag"));
    EXPECT_EQ(configuration.screenshotDirectory(), QDir::currentPath() + QStringLiteral("/shots"));
    EXPECT_EQ(configuration.stateFileURL(), QStringLiteral("/tmp/diag/state.json"));
    EXPECT_EQ(configuration.eventsFileURL(), QStringLiteral("/tmp/diag/events.jsonl"));
    EXPECT_EQ(configuration.screenshotIngestRequestFileURL(),
              QStringLiteral("/tmp/diag/ingest-screenshot-request.txt"));
    // The defaults domain takes the trimmed suite name.
    ASSERT_TRUE(configuration.userDefaults().has_value());
    EXPECT_EQ(configuration.userDefaults()->domainName(), QStringLiteral("orrilo.tests"));
}

TEST(OrriloReleaseTestConfiguration, ARefusedSuiteNameGivesNoDefaults)
{
    // A suite name with a parent step still turns the harness on but gives no defaults.
    const OrriloReleaseTestConfiguration configuration(Environment{{"ORRILO_TEST_DEFAULTS_SUITE", "../escape"}});
    EXPECT_TRUE(configuration.isEnabled());
    EXPECT_FALSE(configuration.userDefaults().has_value());
}

TEST(OrriloReleaseTestConfiguration, CurrentIsBuiltOnce)
{
    // The second call must equal the first even though the run ID changed in between. The variable
    // is unset afterwards so that later tests see the process environment unchanged.
    const OrriloReleaseTestConfiguration first = OrriloReleaseTestConfiguration::current();
    qputenv("ORRILO_TEST_RUN_ID", "changed-later");
    EXPECT_EQ(OrriloReleaseTestConfiguration::current(), first);
    qunsetenv("ORRILO_TEST_RUN_ID");
}

TEST(OrriloReleaseTestNotifications, IngestNameSitsUnderTheReleasePrefix)
{
    EXPECT_EQ(OrriloReleaseTestNotifications::ingestScreenshot(),
              QStringLiteral("app.orrilo.release-test.ingest-screenshot"));
}

TEST(OrriloReleaseTestConfiguration, NamesTheEditorLogInTheUserLogFolderOfTheEnvironmentItIsGiven)
{
    TestEnvironment environment;
    const QString fileName = QStringLiteral("/Orrilo/editor-interactions.log");
    const QString home = environment.path(QStringLiteral("given-home"));
    const QString state = environment.path(QStringLiteral("state"));
    const struct
    {
        Environment environment;
        QString expected;
    } cases[] = {
        {{{QStringLiteral("HOME"), home}, {QStringLiteral("XDG_STATE_HOME"), state + QLatin1Char('/')}},
         state + fileName},
        // The XDG rules ignore a relative folder, as they do an unset one.
        {{{QStringLiteral("HOME"), home}, {QStringLiteral("XDG_STATE_HOME"), QStringLiteral("relative/state")}},
         home + QStringLiteral("/.local/state") + fileName},
        {{{QStringLiteral("HOME"), home}}, home + QStringLiteral("/.local/state") + fileName},
    };
    // The process's own variables point elsewhere: only the given environment counts.
    environment.set("XDG_STATE_HOME", environment.path(QStringLiteral("process-state")));
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expected.toStdString());
        EXPECT_EQ(OrriloReleaseTestConfiguration(testCase.environment).editorInteractionLogFileURL(),
                  testCase.expected);
    }
}
