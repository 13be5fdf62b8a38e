/*
 * Tests the software updater's no-update path and the Alert dialog it shows. A Recorder
 * implementing both delegate interfaces logs each callback as a string, so the order of updater
 * and user-driver events can be compared as one list. The tests call checkForUpdates(), wait on
 * the event loop for results, and answer alerts either through currentAlert() or with a timer that
 * clicks a button in the active modal QMessageBox.
 */
#include "OrriloPlatform/Windows/Alert.h"
#include "OrriloPlatform/Windows/SoftwareUpdater.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records callbacks in arrival order; the "none: " entry carries the reason text so it can be
// compared against noUpdateReason().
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
    // Three events arrive: the no-update report, then the will/did pair around showing the alert.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 3; }, 2000));
    EXPECT_EQ(recorder.events, (QStringList{QStringLiteral("none: ") + SoftwareUpdater::noUpdateReason(),
                                            QStringLiteral("will show"), QStringLiteral("did show")}));
    ASSERT_NE(updater.currentAlert(), nullptr);
    EXPECT_EQ(updater.currentAlert()->informativeText(), SoftwareUpdater::noUpdateReason());

    // A second check ends the first session before it starts its own.
    updater.checkForUpdates();
    // Seven in all: the first three, then "finished" for the first session, followed by a new
    // report and its will/did show pair.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() == 7; }, 2000));
    EXPECT_EQ(recorder.events.mid(3, 2),
              (QStringList{QStringLiteral("finished"), QStringLiteral("none: ") + SoftwareUpdater::noUpdateReason()}));
    // Accepting ends the session at once: "finished" is logged and currentAlert() is cleared
    // before accept() returns, with no wait.
    updater.currentAlert()->accept();
    EXPECT_EQ(recorder.events.last(), QStringLiteral("finished"));
    EXPECT_EQ(updater.currentAlert(), nullptr);
}

TEST(Alert, EveryAlertIsAtLeastItsMinimumWidthAndAnswersWithTheButtonsIndex)
{
    // The update check's alert, shown without waiting.
    SoftwareUpdater updater(true, nullptr, nullptr);
    // With null delegates the check still shows its alert.
    updater.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater.currentAlert() && updater.currentAlert()->isVisible(); }, 2000));
    EXPECT_EQ(updater.currentAlert()->windowTitle(), "Software Update");
    EXPECT_EQ(updater.currentAlert()->text(), "You're up to date.");
    EXPECT_GE(updater.currentAlert()->width(), Alert::minimumWidth);
    updater.currentAlert()->accept();

    // Modal alerts, short and long, answered by each of their buttons in turn.
    struct Case
    {
        const char* message;
        QStringList buttons;
        const char* press;
        int expected;
    };
    const Case cases[] = {
        {"Done.", {"OK"}, "OK", 0},
        {"Move to Applications?", {"Move", "Not Now"}, "Not Now", 1},
        {"Move to Applications?", {"Move", "Not Now"}, "Move", 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.press);
        Alert alert;
        alert.messageText = QString::fromLatin1(testCase.message);
        alert.buttons = testCase.buttons;
        int width = 0;
        QString title;
        // runModal() blocks in its own loop, so a timer 50 ms later inspects the modal box from
        // inside that loop and clicks the named button.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            width = box->width();
            title = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QString::fromLatin1(testCase.press))
                    button->click();
        });
        // runModal() answers with the index of the clicked button in buttons, so "Not Now" gives 1
        // and "Move" gives 0.
        EXPECT_EQ(alert.runModal(), testCase.expected);
        EXPECT_GE(width, Alert::minimumWidth);
        // The box's window title is the alert's message text.
        EXPECT_EQ(title, alert.messageText);
    }
}
