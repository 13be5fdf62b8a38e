#include "DesktopSessionRun.h"
#include "OtherXClient.h"
#include "ProgramRun.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

// The island's light or dark look in full sessions, as their users switch their desktop's look.

namespace {

using Desktop = DesktopSession::Desktop;

const QString island = QStringLiteral("Island");
// The island's toolbar row, above the preview.
const QRectF islandToolbar(0.05, 0.02, 0.9, 0.1);

// Dark: below mid-grey; light: well above it.
bool looks(const DesktopSessionRun& run, bool dark)
{
    const std::optional<double> value = run.lightness(island, islandToolbar);
    return value && (dark ? *value < 128 : *value > 160);
}

// A setting written as the desktop's own settings dialog writes it.
ProgramRun setSetting(const DesktopSessionRun& run, const QString& schema, const QString& key, const QString& value)
{
    return runProgram(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value},
                      run.session.environment());
}

// Waits until the island takes the look; reports how long that took after the change.
::testing::AssertionResult takesLook(DesktopSessionRun& run, bool dark, const char* after)
{
    QElapsedTimer since;
    since.start();
    if (!run.app.waitFor([&] { return looks(run, dark); }, 15000))
        return ::testing::AssertionFailure() << "the island is not " << (dark ? "dark" : "light") << " after " << after
                                             << ": lightness " << run.lightness(island, islandToolbar).value_or(-1);
    std::fprintf(stderr, "the island was %s %lld ms after %s\n", dark ? "dark" : "light",
                 static_cast<long long>(since.elapsed()), after);
    return ::testing::AssertionSuccess();
}

// The island's look as the desktop's XSETTINGS manager publishes a change: the manager's property
// is followed and the island's toolbar read straight from the screen, so the time is the server's
// from the change to the look, without the tools' own time.
class PublishedLook
{
public:
    // Follows the settings' changes from now on.
    explicit PublishedLook(const DesktopSessionRun& run) : m_client(run.display.name())
    {
        m_owner = m_client.owner("_XSETTINGS_S0");
        if (m_owner != XCB_NONE)
            m_client.watchProperty(m_owner, "_XSETTINGS_SETTINGS");
        if (const std::optional<QRect> frame = run.display.visibleFrame(island))
            m_toolbar =
                QRect(frame->x() + int(islandToolbar.x() * frame->width()),
                      frame->y() + int(islandToolbar.y() * frame->height()),
                      int(islandToolbar.width() * frame->width()), int(islandToolbar.height() * frame->height()));
    }

    bool isReady() const { return m_owner != XCB_NONE && !m_toolbar.isEmpty(); }

    // Waits until the settings have changed and the island has taken the look; reports the time
    // from the change to the look.
    ::testing::AssertionResult takes(DesktopSessionRun& run, bool dark, const char* after)
    {
        std::optional<xcb_timestamp_t> changed;
        std::optional<double> value;
        const bool taken = run.app.waitFor(
            [&] {
                if (!changed && !(changed = m_client.lastPropertyChange()))
                    return false;
                value = lightness();
                return value && (dark ? *value < 128 : *value > 160);
            },
            15000);
        if (!changed)
            return ::testing::AssertionFailure() << "the desktop published no change after " << after;
        if (!taken)
            return ::testing::AssertionFailure() << "the island is not " << (dark ? "dark" : "light") << " after "
                                                 << after << ": lightness " << value.value_or(-1);
        std::fprintf(stderr, "the island was %s %u ms after the desktop published that %s\n", dark ? "dark" : "light",
                     m_client.serverTime() - *changed, after);
        return ::testing::AssertionSuccess();
    }

private:
    std::optional<double> lightness()
    {
        const QImage image = m_client.screenArea(m_toolbar);
        if (image.isNull())
            return std::nullopt;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += QColor(image.pixel(x, y)).lightness();
        return sum / (image.width() * image.height());
    }

    OtherXClient m_client;
    xcb_window_t m_owner = XCB_NONE;
    QRect m_toolbar;
};

} // namespace

// MATE's Appearance dialog sets BlackMATE, and mate-settings-daemon publishes its name: the island
// turns dark by the theme's own colours, live, for a new screenshot and after a restart; the light
// theme gives it back.
TEST(MateSession, BlackMateMakesTheIslandDarkLiveAndAfterARestart)
{
    DesktopSessionRun run(Desktop::mate);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    ASSERT_TRUE(run.startApp());
    const QString desktop = run.home + QStringLiteral("/Desktop");
    ASSERT_TRUE(run.shoot(desktop + QStringLiteral("/Screenshot at 2026-12-16 16-01-23.png")));
    ASSERT_TRUE(takesLook(run, false, "the first screenshot"));

    PublishedLook look(run);
    ASSERT_TRUE(look.isReady()) << "no XSETTINGS manager or no island";
    const ProgramRun dark =
        setSetting(run, QStringLiteral("org.mate.interface"), QStringLiteral("gtk-theme"), QStringLiteral("BlackMATE"));
    ASSERT_EQ(dark.exitCode, 0) << dark.standardError.toStdString();
    EXPECT_TRUE(look.takes(run, true, "BlackMATE was set"));
    ASSERT_TRUE(run.shoot(desktop + QStringLiteral("/Screenshot at 2026-12-16 16-02-00.png")));
    EXPECT_TRUE(takesLook(run, true, "a new screenshot"));

    ASSERT_EQ(run.app.stop(SIGTERM), 0);
    ASSERT_TRUE(run.startApp());
    ASSERT_TRUE(run.shoot(desktop + QStringLiteral("/Screenshot at 2026-12-16 16-03-00.png")));
    EXPECT_TRUE(takesLook(run, true, "a restart"));

    PublishedLook lightLook(run);
    ASSERT_TRUE(lightLook.isReady()) << "no XSETTINGS manager or no island";
    const ProgramRun light =
        setSetting(run, QStringLiteral("org.mate.interface"), QStringLiteral("gtk-theme"), QStringLiteral("Menta"));
    ASSERT_EQ(light.exitCode, 0) << light.standardError.toStdString();
    EXPECT_TRUE(lightLook.takes(run, false, "Menta was set"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// GNOME Flashback's "Dark" style sets only the colour scheme, and no portal passes it on: the
// island follows it all the same.
TEST(FlashbackSession, TheDarkStyleMakesTheIslandDarkLive)
{
    DesktopSessionRun run(Desktop::flashback);
    ASSERT_TRUE(run.sessionIsUp());
    run.asReturningUser();
    ASSERT_TRUE(run.startApp());
    ASSERT_TRUE(run.shoot(run.home + QStringLiteral("/Pictures/Screenshot from 2026-12-16 16-01-23.png")));
    ASSERT_TRUE(takesLook(run, false, "the first screenshot"));

    const ProgramRun dark = setSetting(run, QStringLiteral("org.gnome.desktop.interface"),
                                       QStringLiteral("color-scheme"), QStringLiteral("prefer-dark"));
    ASSERT_EQ(dark.exitCode, 0) << dark.standardError.toStdString();
    EXPECT_TRUE(takesLook(run, true, "the Dark style was chosen"));

    const ProgramRun light = setSetting(run, QStringLiteral("org.gnome.desktop.interface"),
                                        QStringLiteral("color-scheme"), QStringLiteral("default"));
    ASSERT_EQ(light.exitCode, 0) << light.standardError.toStdString();
    EXPECT_TRUE(takesLook(run, false, "the Default style was chosen"));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
