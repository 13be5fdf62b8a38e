#include "DesktopSessionRun.h"
#include "ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

// A 1080p monitor at 200 %, as the desktop's own settings make it: the popovers hang from the tray
// icon inside the screen, and the editor's hint line never lies over the picture.

namespace {

using Desktop = DesktopSession::Desktop;

const QString island = QStringLiteral("Island");
const QString actions = QStringLiteral("Orrilo");
const QString settings = QStringLiteral("Orrilo Settings");
constexpr int arrowHeight = 7;
// Qt's scale on the display: the X resources' dots per inch over 96 (MATE gives 200 at 200 %).
double ratio = 2;

// Twice the scale, as the desktop's settings dialog set it in an earlier session: GSettings, and
// the files of KDE's configuration (Plasma's Display Configuration writes the scale for Qt
// programs and the dots per inch for the X resources).
struct Scale
{
    QByteArray gsettings;
    QHash<QString, QByteArray> configFiles;
};

Scale twiceTheScale(Desktop desktop)
{
    switch (desktop) {
    case Desktop::mate:
        return {QByteArrayLiteral("[org/mate/desktop/interface]\nwindow-scaling-factor=2\n"), {}};
    case Desktop::plasma:
        // Xvfb's one output is "screen".
        return {{},
                {{QStringLiteral("kdeglobals"),
                  QByteArrayLiteral("[KScreen]\nScaleFactor=2\nScreenScaleFactors=screen=2;\n")},
                 {QStringLiteral("kcmfonts"), QByteArrayLiteral("[General]\nforceFontDPI=192\n")}}};
    default:
        return {QByteArrayLiteral("[org/gnome/desktop/interface]\nscaling-factor=uint32 2\n"), {}};
    }
}

// Where a screenshot tool of the desktop saves a screenshot by default, under its own name.
QString screenshotPath(const DesktopSessionRun& run)
{
    switch (run.session.desktop()) {
    case Desktop::mate:
        return run.home + QStringLiteral("/Desktop/Screenshot at 2026-12-16 16-01-23.png");
    case Desktop::plasma:
        return run.home + QStringLiteral("/Pictures/Screenshot_20261216_160123.png");
    default:
        return run.home + QStringLiteral("/Pictures/Screenshot from 2026-12-16 16-01-23.png");
    }
}

// The login's X resources ask new programs for twice the dots per inch (MATE's 200 % gives 200):
// Qt's scale is that over 96.
::testing::AssertionResult takeTheScale(DesktopSessionRun& run)
{
    if (run.session.desktop() == Desktop::flashback
        && !QFileInfo(QStringLiteral("/usr/libexec/gsd-xsettings")).isExecutable())
        return ::testing::AssertionFailure() << "GNOME Flashback's scale needs gsd-xsettings "
                                                "(gnome-settings-daemon): scripts/install-deps --tests installs it";
    const auto dotsPerInch = [&] {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Xft\\.dpi:\\s*(\\d+)"))
                .match(run.display.run(QStringLiteral("xrdb"), {QStringLiteral("-query")}));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    if (!run.app.waitFor([&] { return dotsPerInch() >= 192; }, 20000))
        return ::testing::AssertionFailure()
               << "the X resources ask for no 192 dots per inch: "
               << run.display.run(QStringLiteral("xrdb"), {QStringLiteral("-query")}).toStdString();
    ratio = dotsPerInch() / 96.0;
    return ::testing::AssertionSuccess();
}

// Where the popover's arrow points: the middle of the columns of its arrow band that changed when
// it opened. None when nothing changed there.
std::optional<int> arrowTip(const QImage& before, const QImage& after, const QRect& frame, bool onTop)
{
    const int band = int(arrowHeight * ratio);
    const int top = onTop ? frame.top() : frame.bottom() + 1 - band;
    int first = -1;
    int last = -1;
    for (int x = frame.left(); x <= frame.right(); ++x) {
        int changed = 0;
        for (int y = top; y < top + band; ++y)
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        // The arrow's middle is as tall as the band; its sides, and the panel's edge, are not.
        if (changed >= band - 2) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    if (first < 0)
        return std::nullopt;
    return (first + last) / 2;
}

// Whether the window at that frame finishes drawing and fading in: two reads of it in a row the
// same, and more than one colour (not yet drawn, it shows what lies behind it, or nothing).
bool settles(DesktopSessionRun& run, const QRect& frame)
{
    QImage last;
    QImage image;
    return run.app.waitFor([&] {
        last = image;
        image = run.session.screen().copy(frame);
        if (image.isNull() || image != last)
            return false;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    });
}

class AtTwiceTheScale : public ::testing::TestWithParam<Desktop>
{};

} // namespace

TEST_P(AtTwiceTheScale, PopoversHangFromTheIconInsideTheScreenAndTheHintLineStaysOffThePicture)
{
    const Scale scale = twiceTheScale(GetParam());
    DesktopSessionRun run(GetParam(), QSize(1920, 1080), scale.gsettings, scale.configFiles);
    ASSERT_TRUE(run.sessionIsUp());
    ASSERT_TRUE(takeTheScale(run));
    run.asReturningUser();
    ASSERT_TRUE(run.startApp());
    std::optional<QRect> icon;
    ASSERT_TRUE(run.app.waitFor([&] { return (icon = run.trayIcon()).has_value(); }, 30000))
        << run.session.describe().toStdString();
    const QRect area = run.session.workArea().value_or(QRect());
    ASSERT_FALSE(area.isEmpty());

    // The actions: inside the work area, the arrow at the icon.
    const QImage before = run.session.screen();
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousemove"), QString::number(icon->center().x()),
                             QString::number(icon->center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    std::optional<QRect> popover;
    ASSERT_TRUE(run.app.waitFor([&] { return (popover = run.display.visibleFrame(actions)).has_value(); }))
        << run.app.standardError().toStdString();
    // Drawn at twice the scale: more than its 310 points wide.
    EXPECT_GT(popover->width(), 600);
    EXPECT_TRUE(area.contains(*popover)) << "popover " << popover->x() << "," << popover->y() << " " << popover->width()
                                         << "x" << popover->height();
    const bool onTop = popover->top() > icon->center().y();
    // Mapped is not yet drawn: the arrow shows once the popover has painted.
    QImage opened;
    std::optional<int> tip;
    ASSERT_TRUE(run.app.waitFor([&] {
        opened = run.session.screen();
        tip = arrowTip(before, opened, *popover, onTop);
        return tip.has_value();
    }));
    EXPECT_LE(std::abs(*tip - icon->center().x()), 8) << "arrow at " << *tip << ", icon at " << icon->center().x();
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    const QString name = DesktopSession::name(GetParam()).toLower();
    EXPECT_TRUE(settles(run, *popover)) << "the actions popover never showed whole";
    run.session.screen()
        .copy(popover->united(*icon).adjusted(-20, -20, 20, 20))
        .save(QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral("-200-percent-actions.png"));

    // The settings, from the gear at the header's trailing end: 560 points do not fit on a 1080p
    // monitor at 200 %; it takes the room beside the icon, inside the work area, and scrolls.
    const int contentTop = onTop ? popover->top() + int(arrowHeight * ratio) : popover->top();
    const QPoint gear(popover->right() - int((12 + 14) * ratio), contentTop + int((12 + 14) * ratio));
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousemove"), QString::number(gear.x()), QString::number(gear.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
    std::optional<QRect> settingsFrame;
    ASSERT_TRUE(run.app.waitFor([&] { return (settingsFrame = run.display.visibleFrame(settings)).has_value(); }));
    EXPECT_TRUE(area.contains(*settingsFrame)) << "settings " << settingsFrame->x() << "," << settingsFrame->y() << " "
                                               << settingsFrame->width() << "x" << settingsFrame->height();
    EXPECT_FALSE(settingsFrame->intersects(*icon));
    // Its page scrolls in its own scroll area: no second scroll bar widens the popover.
    EXPECT_EQ(settingsFrame->width(), qRound(360 * ratio));
    // Mapped is not yet drawn, and the popover fades in: it is kept once it shows whole.
    EXPECT_TRUE(settles(run, *settingsFrame)) << "the settings popover never showed whole";
    run.session.screen()
        .copy(settingsFrame->united(*icon).adjusted(-20, -20, 20, 20))
        .save(QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral("-200-percent-settings.png"));
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));

    // The editor, opened from the island on a red screenshot: whatever size the window manager
    // gives it inside the work area, the picture shows with nothing drawn over it.
    const QString shot = screenshotPath(run);
    ASSERT_TRUE(run.shoot(shot, QColor(255, 0, 0)));
    std::optional<QRect> islandFrame;
    ASSERT_TRUE(run.app.waitFor([&] { return (islandFrame = run.display.visibleFrame(island)).has_value(); }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousemove"), QString::number(islandFrame->center().x()),
                             QString::number(islandFrame->center().y())}));
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.holdsKeyboard(island); }));
    ASSERT_TRUE(run.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+e")}));
    const QString editorTitle = QStringLiteral("Edit ") + QFileInfo(shot).fileName();
    QString editor;
    ASSERT_TRUE(run.app.waitFor([&] { return !(editor = run.display.visibleWindow(editorTitle)).isEmpty(); }));
    EXPECT_TRUE(run.app.waitFor([&] { return area.contains(run.display.decoratedFrame(editor).value_or(QRect())); }));
    std::optional<QRect> frame;
    QImage window;
    QRect picture;
    QRect islandOver;
    const bool drawn = run.app.waitFor([&] {
        frame = run.display.frame(editor);
        if (!frame)
            return false;
        window = run.session.screen().copy(*frame).convertToFormat(QImage::Format_RGB32);
        // The island (always on top) may lie over part of the editor: its pixels do not count.
        islandOver = run.display.visibleFrame(island).value_or(QRect()).translated(-frame->topLeft());
        picture = QRect();
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                if (!islandOver.contains(x, y) && window.pixel(x, y) == qRgb(255, 0, 0))
                    picture |= QRect(x, y, 1, 1);
        return picture.width() > 200 && picture.height() > 100;
    });
    window.save(QStringLiteral(ORRILO_RENDER_DIR "/") + name + QStringLiteral("-200-percent-editor.png"));
    ASSERT_TRUE(drawn);
    int covered = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x)
            covered += !islandOver.contains(x, y) && window.pixel(x, y) != qRgb(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(covered, 0) << "the picture " << picture.width() << "x" << picture.height() << " at " << picture.x()
                          << "," << picture.y() << " in the editor's " << frame->width() << "x" << frame->height();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, AtTwiceTheScale,
                         ::testing::Values(Desktop::mate, Desktop::flashback, Desktop::plasma),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return DesktopSession::name(info.param).toStdString();
                         });
