#include "DesktopSessionRun.h"
#include "ProgramRun.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

// The desktop's own screenshot tool in a full session, as its users take screenshots: where it
// saves and under which name, seen by the application in its own configuration.

namespace {

using Desktop = DesktopSession::Desktop;

QRegularExpression mateScreenshotName()
{
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QStringLiteral("Screenshot at \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}( - \\d+)?")));
}

} // namespace

// Print runs mate-screenshot, whose save dialog proposes its own name in the Desktop folder, then in
// the folder the user last saved into: each screenshot shows in the island, though a Screenshots
// folder waits in Pictures.
TEST(MateSession, ScreenshotsOfMateScreenshotShowWhereverItsDialogSavesThem)
{
    DesktopSessionRun run(Desktop::mate);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    ASSERT_TRUE(run.startApp());
    const QString desktop = run.home + QStringLiteral("/Desktop");
    const QString pictures = run.home + QStringLiteral("/Pictures");
    // The user's folders of a first login, among them Pictures/Screenshots.
    ASSERT_TRUE(QDir().mkpath(pictures + QStringLiteral("/Screenshots")));
    QStringList seen;

    // The dialog's first proposal, accepted.
    QProcess& first = run.startProgram(QStringLiteral("mate-screenshot"));
    ASSERT_TRUE(run.answerDialog(QStringLiteral("^Save Screenshot$")));
    ASSERT_TRUE(first.waitForFinished(30000)) << run.session.describe().toStdString();
    QString path;
    ASSERT_TRUE(run.waitForScreenshot(desktop, mateScreenshotName(), seen, &path));
    seen << path;

    // The user picks Pictures in the dialog's folder list and saves there: the dialog keeps the
    // folder in its settings, as here, and proposes it from then on.
    const ProgramRun picked = runProgram(QStringLiteral("gsettings"),
                                         {QStringLiteral("set"), QStringLiteral("org.mate.screenshot"),
                                          QStringLiteral("last-save-directory"), QStringLiteral("file://") + pictures},
                                         run.session.environment());
    ASSERT_EQ(picked.exitCode, 0) << picked.standardError.toStdString();
    QProcess& second = run.startProgram(QStringLiteral("mate-screenshot"));
    ASSERT_TRUE(run.answerDialog(QStringLiteral("^Save Screenshot$")));
    ASSERT_TRUE(second.waitForFinished(30000));
    ASSERT_TRUE(run.waitForScreenshot(pictures, mateScreenshotName(), seen, &path));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Spectacle's capture of the whole screen (Shift+Print in Plasma) saves where its settings name no
// folder: into Pictures, also beside a Pictures/Screenshots folder that another tool made.
TEST(PlasmaSession, SpectaclesScreenshotsShowWhereItSavesWithNoFolderOfItsOwn)
{
    for (const bool screenshotsFolder : {false, true}) {
        SCOPED_TRACE(screenshotsFolder ? "with Pictures/Screenshots" : "without Pictures/Screenshots");
        DesktopSessionRun run(Desktop::plasma);
        ASSERT_TRUE(run.sessionIsUp());
        run.asReturningUser();
        const QString pictures = run.home + QStringLiteral("/Pictures");
        if (screenshotsFolder)
            ASSERT_TRUE(QDir().mkpath(pictures + QStringLiteral("/Screenshots")));
        ASSERT_TRUE(run.startApp());
        QProcess& spectacle =
            run.startProgram(QStringLiteral("spectacle"), {QStringLiteral("--background"), QStringLiteral("--nonotify"),
                                                           QStringLiteral("--fullscreen")});
        ASSERT_TRUE(spectacle.waitForFinished(60000));
        QString path;
        EXPECT_TRUE(run.waitForScreenshot(
            pictures,
            QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("Screenshot_\\d{8}_\\d{6}(-\\d+)?"))),
            {}, &path));
        EXPECT_EQ(run.app.stop(SIGTERM), 0);
    }
}
