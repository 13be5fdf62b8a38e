#include "OrriloPlatform/Desktop/ClipboardManager.h"
#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OtherXClient.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

bool runsOnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

} // namespace

TEST(ClipboardManagerOnX11, NothingIsHandedOverWithoutAManagerOrWithoutAClipboardOfItsOwn)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display";
    TestEnvironment environment;
    OtherXClient other;
    if (other.isOwned("CLIPBOARD_MANAGER"))
        GTEST_SKIP() << "a clipboard manager runs on this display";
    const QString path = writeFile(environment.path(QStringLiteral("shot.png")), "x");
    StandardErrorCapture log;

    ASSERT_TRUE(Pasteboard::write(std::nullopt, {path}));
    EXPECT_FALSE(ClipboardManager::handOver());

    // A manager runs, but the clipboard is another program's.
    ASSERT_TRUE(other.take("CLIPBOARD_MANAGER"));
    ASSERT_TRUE(other.take("CLIPBOARD"));
    EXPECT_FALSE(ClipboardManager::handOver());
    EXPECT_FALSE(log.text().contains("clipboard manager")) << log.text().toStdString();
}

TEST(ClipboardManagerOnX11, AManagerThatNeverAnswersHoldsTheHandOverNoLongerThanItsLimit)
{
    if (!runsOnX11())
        GTEST_SKIP() << "needs an X display";
    TestEnvironment environment;
    OtherXClient hungManager;
    ASSERT_TRUE(hungManager.take("CLIPBOARD_MANAGER"));
    ASSERT_TRUE(Pasteboard::write(std::nullopt, {writeFile(environment.path(QStringLiteral("shot.png")), "x")}));

    StandardErrorCapture log;
    EXPECT_FALSE(ClipboardManager::handOver(std::chrono::milliseconds(300)));
    EXPECT_TRUE(log.text().contains("Failed to hand the clipboard to the clipboard manager: no answer within 300 ms"))
        << log.text().toStdString();
}
