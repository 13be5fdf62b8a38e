#include "DesktopSessionRun.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>

// Each desktop session as a new user's login starts it, and the application started in it: its
// icon shows in the panel's tray.

namespace {

using Desktop = DesktopSession::Desktop;

class DesktopSessionTest : public ::testing::TestWithParam<Desktop>
{};

TEST_P(DesktopSessionTest, ComesUpWithItsPanelAndTrayAndShowsTheIconThere)
{
    DesktopSessionRun run(GetParam());
    ASSERT_TRUE(run.sessionIsUp());
    ASSERT_TRUE(run.startApp());

    std::optional<QRect> icon;
    EXPECT_TRUE(run.app.waitFor([&] { return (icon = run.trayIcon()).has_value(); }, 20000))
        << "registered items: " << run.session.registeredItems().join(QStringLiteral(", ")).toStdString() << "\n"
        << run.session.describe().toStdString() << "\napplication:\n"
        << run.app.standardError().right(3000).toStdString();
    const QImage screen = run.session.screen();
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    screen.save(QStringLiteral(ORRILO_RENDER_DIR "/") + DesktopSession::name(GetParam()).toLower()
                + QStringLiteral("-session.png"));
    if (icon) {
        // The icon in its panel, magnified, for people to look at.
        const QRect around = icon->adjusted(-48, -8, 48, 8).intersected(screen.rect());
        screen.copy(around)
            .scaled(around.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation)
            .save(QStringLiteral(ORRILO_RENDER_DIR "/") + DesktopSession::name(GetParam()).toLower()
                  + QStringLiteral("-tray-icon.png"));
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, DesktopSessionTest, ::testing::ValuesIn(DesktopSession::all()),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return DesktopSession::name(info.param).toStdString();
                         });

} // namespace
