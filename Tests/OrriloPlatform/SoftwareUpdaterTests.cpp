/*
 * Drives SoftwareUpdater through two update checks with a Recorder that is both of its delegates
 * and logs each callback as a string in call order. The expected lists fix that order: the
 * no-update report with its reason, then the alert's will-show and did-show. A 'finished' closes a
 * session, either when a new check starts or when its alert is accepted.
 */
#include "SoftwareUpdater.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Recorder : SoftwareUpdaterDelegate, SoftwareUpdaterUserDriverDelegate
{
    QStringList events;
    void updaterDidFinishLoadingAppcast() override { events << QStringLiteral("appcast"); }
    void updaterDidFindValidUpdate(const SoftwareUpdateItem&) override { events << QStringLiteral("found"); }
    void updaterDidNotFindUpdate(const QString& error) override { events << QStringLiteral("none: ") + error; }
    void userDriverWillShowModalAlert() override { events << QStringLiteral("will show"); }
    void userDriverDidShowModalAlert() override { events << QStringLiteral("did show"); }
    void userDriverWillHandleShowingUpdate(bool, const SoftwareUpdateItem&, bool) override
    {
        events << QStringLiteral("showing");
    }
    void userDriverWillFinishUpdateSession() override { events << QStringLiteral("finished"); }
};

} // namespace

TEST(SoftwareUpdater, ACheckReportsNoUpdateWithItsReasonAndEndsWhenTheAlertCloses)
{
    Recorder recorder;
    SoftwareUpdater updater(true, &recorder, &recorder);
    EXPECT_TRUE(updater.isStarted());
    updater.checkForUpdates();
    EXPECT_TRUE(recorder.events.isEmpty()); // the answer comes later, never inside the call
    // Three events: the no-update report, then the alert being shown before and after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }, 2000));
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("none: ") + SoftwareUpdater::noUpdateReason(),
                                            QStringLiteral("will show"), QStringLiteral("did show")}));
    ASSERT_NE(updater.currentAlert(), nullptr);
    EXPECT_EQ(updater.currentAlert()->informativeText(), SoftwareUpdater::noUpdateReason());

    // A second check ends the first session before it starts its own.
    updater.checkForUpdates();
    // Seven events: the first three, then 'finished' for the old session and the new session's own
    // three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 7; }, 2000));
    EXPECT_EQ(recorder.events.mid(3, 2),
              (QStringList{QStringLiteral("finished"), QStringLiteral("none: ") + SoftwareUpdater::noUpdateReason()}));
    // Accepting the alert ends the session at once; no wait comes before the checks of 'finished'
    // and a null alert.
    updater.currentAlert()->accept();
    EXPECT_EQ(recorder.events.last(), QStringLiteral("finished"));
    EXPECT_EQ(updater.currentAlert(), nullptr);
}
