/*
 * Drives ApplicationsInstallPrompt through an Environment of stubs: the bundle path, a list of
 * install folders tried in order, and callbacks that record prompt visibility and count
 * terminations. AlertAnswerer polls for modal QMessageBoxes and clicks the answers queued for
 * them, and PromptFixture::events reads back the diagnostics events the prompt writes. The tests
 * cover staying silent, deferring, a move that replaces an older copy and starts it, and failures
 * in copying or starting, each checked through the returned value, the alerts seen, the files left
 * and the events written.
 */
#include "App/ApplicationsInstallPrompt.h"
#include "JsonStream.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/FirstRunExperience.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"
#include "Utilities/AppVersion.h"

#include "RenderOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Answers the next alerts, in order, by pressing the button with the given text.
class AlertAnswerer
{
public:
    // The timer keeps firing while a QMessageBox runs its own modal event loop, so the alert is
    // answered from inside the call that shows it. The constructor therefore has to run before the
    // prompt is triggered.
    explicit AlertAnswerer(QStringList answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no visible box is up, or no answers are left, the tick does nothing, so extra
            // ticks while no alert is open are harmless.
            if (!box || m_answers.isEmpty() || !box->isVisible())
                return;
            seen << box->text();
            // Each alert is saved as an image named after its position and its first two words,
            // for example "Move Orrilo to Applications?" becomes alert-1-move-orrilo.
            RenderOutput::save(box->grab().toImage(), QStringLiteral("alert-") + QString::number(seen.size())
                                                          + QLatin1Char('-')
                                                          + box->text()
                                                                .section(QLatin1Char(' '), 0, 1)
                                                                .toLower()
                                                                .replace(QLatin1Char(' '), QLatin1Char('-')));
            // An answer is used up even when no button carries its text, so the next alert gets
            // the next answer in the list.
            const QString answer = m_answers.takeFirst();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
        });
        m_timer.start(20);
    }
    // The text of every alert answered, in order; the tests compare this list with the alerts they
    // expect.
    QStringList seen;

private:
    QStringList m_answers;
    QTimer m_timer;
};

struct PromptFixture
{
    TestEnvironment environment;
    // The running bundle, marked "new" so a copy can be told apart from an older one marked "old".
    QString bundle = makeBundle(environment.path(QStringLiteral("Downloads")), "new");
    QString systemApplications = environment.path(QStringLiteral("root/Applications"));
    QString homeApplications = environment.path(QStringLiteral("home/Applications"));
    // Tried in this order, system folder first; several tests block the system folder so the copy
    // falls through to the home folder.
    QStringList destinations{systemApplications + QStringLiteral("/Orrilo.app"),
                             homeApplications + QStringLiteral("/Orrilo.app")};
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration(
        {{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), environment.path(QStringLiteral("diagnostics"))}})};
    AnalyticsTracker tracker{BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("00000000-0000-4000-8000-000000000000"); }};
    QList<bool> visibility;
    // Counts calls to the terminate callback; it should reach one only after a move whose copy
    // starts.
    int terminations = 0;

    static QString makeBundle(const QString& folder, const QByteArray& version)
    {
        const QString path = folder + QStringLiteral("/Orrilo.app");
        const QString executable = path + QStringLiteral("/Contents/MacOS/orrilo");
        // The "application" leaves a mark beside itself when started.
        writeFile(executable, "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n");
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Info.plist holds just the version text, so reading it back shows which bundle sits at a
        // destination.
        writeFile(path + QStringLiteral("/Contents/Info.plist"), version);
        // A relative symlink inside the bundle; the move test checks the copy keeps it as a link.
        QFile::link(QStringLiteral("MacOS/orrilo"), path + QStringLiteral("/Contents/Current"));
        return path;
    }

    // The three flags map onto the Environment fields of the same meaning; with all false, the
    // prompt's choice rests on the bundle path and the destinations.
    ApplicationsInstallPrompt make(bool harnessEnabled = false, bool enablesPrompt = false, bool installed = false)
    {
        ApplicationsInstallPrompt::Environment surroundings;
        surroundings.bundlePath = bundle;
        surroundings.executableName = QStringLiteral("orrilo");
        surroundings.isInstalledInApplications = installed;
        surroundings.installDestinations = destinations;
        surroundings.harnessEnabled = harnessEnabled;
        surroundings.harnessEnablesPrompt = enablesPrompt;
        surroundings.appName = [] { return QStringLiteral("Orrilo"); };
        surroundings.setPromptVisible = [this](bool visible) { visibility << visible; };
        surroundings.terminate = [this] { ++terminations; };
        return ApplicationsInstallPrompt(surroundings, diagnostics, tracker);
    }

    // Returns the event names in the order they were written to events.jsonl.
    QStringList events() const
    {
        QStringList names;
        for (const QJsonObject& event :
             parseJsonObjectStream(readFile(environment.path(QStringLiteral("diagnostics/events.jsonl")))))
            names << event.value(QStringLiteral("name")).toString();
        return names;
    }
};

} // namespace

TEST(ApplicationsInstallPrompt, StaysAwayWhereItHasNothingToOffer)
{
    PromptFixture fixture;
    // Three cases that must not prompt: the harness enabled but not enabling the prompt, an app
    // already installed, and a bundle path under build/bin. None of them touches visibility or
    // writes an event.
    EXPECT_FALSE(fixture.make(true, false).handleApplicationsInstallPromptIfNeeded());
    EXPECT_FALSE(fixture.make(false, false, true).handleApplicationsInstallPromptIfNeeded());
    fixture.bundle = fixture.environment.path(QStringLiteral("build/bin"));
    EXPECT_FALSE(fixture.make().handleApplicationsInstallPromptIfNeeded());
    EXPECT_TRUE(fixture.visibility.isEmpty());
    EXPECT_TRUE(fixture.events().isEmpty());
}

TEST(ApplicationsInstallPrompt, NotNowDefersAndTheLaunchGoesOn)
{
    PromptFixture fixture;
    AlertAnswerer answerer({QStringLiteral("Not Now")});
    // Deferring returns false, so the launch goes on. The prompt is shown and then hidden again,
    // and no Applications folder is created.
    EXPECT_FALSE(fixture.make(true, true).handleApplicationsInstallPromptIfNeeded());
    EXPECT_EQ(answerer.seen, QStringList{QStringLiteral("Move Orrilo to Applications?")});
    EXPECT_EQ(fixture.visibility, (QList<bool>{true, false}));
    EXPECT_EQ(fixture.events(), (QStringList{"install_prompt_shown", "install_prompt_deferred"}));
    EXPECT_FALSE(QFileInfo::exists(fixture.homeApplications));
}

TEST(ApplicationsInstallPrompt, MovesACompleteCopyIntoTheFirstWritableFolderAndStartsIt)
{
    PromptFixture fixture;
    // The system folder cannot be made (a file stands in its way); the home one holds an older copy.
    writeFile(fixture.systemApplications, "not a folder");
    PromptFixture::makeBundle(fixture.homeApplications, "old");
    StandardErrorCapture log;
    AlertAnswerer answerer({QStringLiteral("Move to Applications")});
    // A file stands where the system folder would go, so copying there fails and is logged. The
    // copy then falls back to the home folder and replaces the "old" bundle with "new".
    EXPECT_TRUE(fixture.make().handleApplicationsInstallPromptIfNeeded());

    const QString copy = fixture.homeApplications + QStringLiteral("/Orrilo.app");
    EXPECT_EQ(readFile(copy + QStringLiteral("/Contents/Info.plist")), "new");
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/Contents/Current")).isSymLink());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(copy + QStringLiteral("/Contents/MacOS/started")); }, 5000));
    // Termination is waited for, not checked at once, because it comes after the call returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.terminations == 1; }, 1000));
    EXPECT_EQ(fixture.events(), (QStringList{"install_prompt_shown", "install_prompt_move_succeeded"}));
    EXPECT_TRUE(
        log.text().contains("Failed to copy app bundle to " + fixture.systemApplications.toUtf8() + "/Orrilo.app: "));
    // The running bundle stays where it is; nothing is left beside the copy.
    EXPECT_TRUE(QFileInfo::exists(fixture.bundle));
    // After the older copy is replaced, only Orrilo.app is left in the folder, with no hidden or
    // leftover entries beside it.
    EXPECT_EQ(QDir(fixture.homeApplications).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Orrilo.app")});
}

TEST(ApplicationsInstallPrompt, AFailedCopyKeepsTheEarlierCopyAndShowsTheFailure)
{
    PromptFixture fixture;
    writeFile(fixture.systemApplications, "not a folder");
    PromptFixture::makeBundle(fixture.homeApplications, "old");
    // A file the copy cannot take breaks it half way.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.bundle + QStringLiteral("/Contents/zz-pipe")).constData(), 0600), 0);
    AlertAnswerer answerer({QStringLiteral("Move to Applications"), QStringLiteral("Continue")});
    EXPECT_FALSE(fixture.make().handleApplicationsInstallPromptIfNeeded());
    EXPECT_EQ(answerer.seen, (QStringList{"Move Orrilo to Applications?", "Could not move Orrilo"}));
    // The older copy's "old" marker survives, and no partial copy is left beside it.
    EXPECT_EQ(readFile(fixture.homeApplications + QStringLiteral("/Orrilo.app/Contents/Info.plist")), "old");
    EXPECT_EQ(QDir(fixture.homeApplications).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Orrilo.app")});
    EXPECT_EQ(fixture.events(), (QStringList{"install_prompt_shown", "install_prompt_move_failed"}));
    EXPECT_EQ(fixture.terminations, 0);
}

TEST(ApplicationsInstallPrompt, ACopyThatCannotStartIsTheFailurePath)
{
    PromptFixture fixture;
    writeFile(fixture.systemApplications, "not a folder");
    QFile::setPermissions(fixture.bundle + QStringLiteral("/Contents/MacOS/orrilo"), QFile::ReadOwner);
    // With the executable removed, the copy can still be made but not started. The second answer,
    // Continue, dismisses the failure alert.
    QFile::remove(fixture.bundle + QStringLiteral("/Contents/MacOS/orrilo"));
    StandardErrorCapture log;
    AlertAnswerer answerer({QStringLiteral("Move to Applications"), QStringLiteral("Continue")});
    EXPECT_FALSE(fixture.make().handleApplicationsInstallPromptIfNeeded());
    EXPECT_TRUE(log.text().contains("Failed to relaunch installed app: "));
    EXPECT_EQ(fixture.events(), (QStringList{"install_prompt_shown", "install_prompt_move_failed"}));
    // The copy that was made stays in place.
    EXPECT_TRUE(QFileInfo::exists(fixture.homeApplications + QStringLiteral("/Orrilo.app/Contents/Info.plist")));
    // A failed start means the app is not terminated, so it keeps running from its original place.
    EXPECT_EQ(fixture.terminations, 0);
}

// Run as root, where the root of the file system can be written: the copy goes into root's own
// Applications folder, and without a home folder nowhere; no "Applications" appears at the root.
TEST(ApplicationsInstallPrompt, MakesNoApplicationsFolderAtTheRootOfTheFileSystem)
{
    // Each case gives a home folder relative to a fake root and says whether the move should
    // succeed there.
    const struct
    {
        const char* name;
        QString home; // relative to the root
        bool moved;
    } cases[] = {
        {"root's home", QStringLiteral("root"), true},
        {"no home", QString(), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PromptFixture fixture;
        const QString root = fixture.environment.path(QStringLiteral("fs"));
        // In the "no home" case this is the root itself plus a trailing slash.
        const QString home = root + QLatin1Char('/') + testCase.home;
        QDir().mkpath(home);
        // Destinations are computed from the fake home and root, in place of the fixture's fixed
        // pair.
        fixture.destinations = FirstRunExperience::preferredInstallDestinations(fixture.bundle, home, root);
        QStringList answers{QStringLiteral("Move to Applications")};
        if (!testCase.moved)
            answers << QStringLiteral("Continue");
        AlertAnswerer answerer(answers);
        EXPECT_EQ(fixture.make().handleApplicationsInstallPromptIfNeeded(), testCase.moved);
        // In the failure case this also shows the second alert, "Could not move", was shown and
        // answered.
        EXPECT_EQ(answerer.seen.size(), answers.size());
        const QString copy = home + QStringLiteral("/Applications/Orrilo.app");
        EXPECT_EQ(QFileInfo::exists(copy + QStringLiteral("/Contents/Info.plist")), testCase.moved);
        if (testCase.moved) {
            // The started copy and the queued end are done with before the fixture goes.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QFileInfo::exists(copy + QStringLiteral("/Contents/MacOS/started")); }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.terminations == 1; }, 1000));
        }
        // The root ends up holding only the "root" home folder when the move succeeds, and nothing
        // at all when it fails, so no Applications folder is created at the root.
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  testCase.moved ? QStringList{QStringLiteral("root")} : QStringList{});
    }
}
