// The editor of the real bundle, driven with keys and the pointer on an X server of its own: text
// typed on the screenshot (bold with Ctrl+B while typing) and the background switched on with B,
// each checked in the pixels of the exported image.
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "PrivateDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The real bundle on an X server and a session bus of this test alone, with one screenshot open in
// its editor.
struct EditorRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    QString downloads = environment.home() + QStringLiteral("/Downloads");
    AppProcess app{environment};
    QString screenshot;
    QString title;

    EditorRun() { QDir().mkpath(folder); }

    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool key(const QString& keys) const
    {
        return xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), keys});
    }
    bool type(const QString& text) const
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
    }
    bool click(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())})
               && xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Starts the app, takes a plain light screenshot of 800 x 500 points and opens it in the editor.
    bool openEditor()
    {
        if (display.name().isEmpty() || bus.address().isEmpty())
            return false;
        app.environment = display.environment(app.environment);
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start();
        if (!app.waitUntilReady())
            return false;
        QImage image(800, 500, QImage::Format_RGB32);
        image.fill(QColor(236, 238, 242));
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        const QString staged = environment.path(QStringLiteral("staged.png"));
        screenshot = folder + QStringLiteral("/Screenshot 2026-12-15 at 09.00.00.png");
        if (!image.save(staged, "PNG") || !QFile::rename(staged, screenshot))
            return false;
        if (!app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).contains(screenshot); }))
            return fail("the screenshot was not detected");
        if (!app.waitFor([&] { return display.visibleWindows(QStringLiteral("Island")).size() == 1; }, 20000))
            return fail("no island");
        const std::optional<QRect> island = display.visibleFrame(QStringLiteral("Island"));
        if (!island)
            return false;
        xdotool({QStringLiteral("mousemove"), QString::number(island->center().x()),
                 QString::number(island->center().y())});
        title = QStringLiteral("Edit ") + QFileInfo(screenshot).fileName();
        // Ctrl+E on the island opens the editor; the island takes keys once the pointer is on it.
        const bool opened = app.waitFor(
            [&] {
                key(QStringLiteral("ctrl+e"));
                return QTest::qWaitFor([&] { return display.visibleWindows(title).size() == 1; }, 2000);
            },
            20000);
        if (!opened)
            return fail("no editor window");
        // The keyboard to the editor (there is no window manager to hand it over).
        const QString window = display.visibleWindows(title).constFirst();
        const bool focused = app.waitFor(
            [&] {
                xdotool({QStringLiteral("windowfocus"), window});
                return display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}) == window;
            },
            20000);
        return focused || fail("the editor did not take the keyboard");
    }

    static bool fail(const char* why)
    {
        ADD_FAILURE() << why;
        return false;
    }

    QRect editorFrame() const { return display.visibleFrame(title).value_or(QRect()); }

    // Downloads the edited image and answers the new file once it is there.
    QString download(const QStringList& before) const
    {
        if (!key(QStringLiteral("ctrl+d")))
            return {};
        QString found;
        const bool written = QTest::qWaitFor(
            [&] {
                const QStringList now = QDir(downloads).entryList({QStringLiteral("*-edited*.png")}, QDir::Files);
                for (const QString& name : now)
                    if (!before.contains(name))
                        found = downloads + QLatin1Char('/') + name;
                return !found.isEmpty() && !QImage(found).isNull();
            },
            10000);
        return written ? found : QString();
    }
};

// Dark pixels (text) in the part of the image between the two fractions of its width.
int inkBetween(const QImage& image, double from, double to)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = int(from * image.width()); x < int(to * image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++ink;
    return ink;
}

} // namespace

TEST(EditorEndToEnd, TextTypedOnTheScreenshotIsInTheExportAndCtrlBMakesItBold)
{
    EditorRun run;
    ASSERT_TRUE(run.openEditor()) << run.app.standardError().toStdString();
    const QRect frame = run.editorFrame();
    ASSERT_FALSE(frame.isEmpty());

    // Text tool, a click on the left half, typing, Return.
    ASSERT_TRUE(run.key(QStringLiteral("t")));
    ASSERT_TRUE(run.click(QPoint(frame.left() + frame.width() * 25 / 100, frame.center().y())));
    QTest::qWait(300);
    ASSERT_TRUE(run.type(QStringLiteral("Ship it")));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));

    // The same words on the right half, bold through Ctrl+B while typing, committed with keypad Enter.
    ASSERT_TRUE(run.key(QStringLiteral("t")));
    ASSERT_TRUE(run.click(QPoint(frame.left() + frame.width() * 60 / 100, frame.center().y())));
    QTest::qWait(300);
    ASSERT_TRUE(run.type(QStringLiteral("Ship")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+b")));
    ASSERT_TRUE(run.type(QStringLiteral(" it")));
    ASSERT_TRUE(run.key(QStringLiteral("KP_Enter")));

    const QString exported = run.download({});
    ASSERT_FALSE(exported.isEmpty());
    const QImage image(exported);
    EXPECT_EQ(image.size(), QSize(800, 500));
    const int plain = inkBetween(image, 0.0, 0.5);
    const int bold = inkBetween(image, 0.5, 1.0);
    EXPECT_GT(plain, 150);
    EXPECT_GT(bold, plain * 11 / 10) << plain << " " << bold;
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(EditorEndToEnd, BTurnsTheBackgroundOnAndTheExportCarriesIt)
{
    EditorRun run;
    ASSERT_TRUE(run.openEditor()) << run.app.standardError().toStdString();
    ASSERT_TRUE(run.key(QStringLiteral("b")));
    QTest::qWait(300);
    const QString exported = run.download({});
    ASSERT_FALSE(exported.isEmpty());
    const QImage image(exported);
    // The automatic style of an 800 x 500 image: padding round(0.065 x 500) = 33 on every side.
    EXPECT_EQ(image.size(), QSize(866, 566));
    // The corner is the gradient of the selected preset, not the screenshot.
    const QColor corner = image.pixelColor(3, 3);
    EXPECT_GT(std::abs(corner.red() - 236) + std::abs(corner.green() - 238) + std::abs(corner.blue() - 242), 20);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
