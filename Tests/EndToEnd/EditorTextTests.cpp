// The editor of the real bundle, driven with keys and the pointer on an X server of its own: text
// typed on the screenshot and styled (from the floating bar, with Ctrl+B and Ctrl+I), and the
// background switched on with B, each checked in the pixels of the exported image.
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
    QString editor;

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
        QString island;
        if (!app.waitFor([&] { return !(island = display.visibleWindow(QStringLiteral("Island"))).isEmpty(); }, 20000))
            return fail("no island");
        const std::optional<QRect> islandFrame = display.frame(island);
        if (!islandFrame)
            return false;
        // The pointer on the island gives it the keyboard (the onboarding of this first launch keeps
        // it as the island shows); Ctrl+E then opens its screenshot in the editor, which takes the
        // keyboard in turn. Each key is pressed once its window holds the keyboard.
        xdotool({QStringLiteral("mousemove"), QString::number(islandFrame->center().x()),
                 QString::number(islandFrame->center().y())});
        if (!app.waitFor([&] { return display.keyboardFocus() == island; }))
            return fail("the island did not take the keyboard");
        title = QStringLiteral("Edit ") + QFileInfo(screenshot).fileName();
        if (!key(QStringLiteral("ctrl+e")))
            return false;
        if (!app.waitFor([&] { return !(editor = display.visibleWindow(title)).isEmpty(); }))
            return fail("no editor window");
        return app.waitFor([&] { return display.keyboardFocus() == editor; })
               || fail("the editor did not take the keyboard");
    }

    static bool fail(const char* why)
    {
        ADD_FAILURE() << why;
        return false;
    }

    QRect editorFrame() const { return display.visibleFrame(title).value_or(QRect()); }

    // The screen's pixels in an area, read with ImageMagick.
    QImage screen(const QRect& area) const
    {
        return QImage::fromData(
                   display.runRaw(QStringLiteral("import"),
                                  {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                   QStringLiteral("%1x%2+%3+%4")
                                       .arg(area.width())
                                       .arg(area.height())
                                       .arg(area.left())
                                       .arg(area.top()),
                                   QStringLiteral("png:-")}))
            .convertToFormat(QImage::Format_RGB32);
    }

    // Clicks with the text tool and waits until the text box shows there, so that what is typed next
    // goes into it.
    bool openTextBoxAt(const QPoint& point) const
    {
        const QRect around(point - QPoint(40, 40), QSize(200, 80));
        const QImage before = screen(around);
        return key(QStringLiteral("t")) && click(point)
               && (QTest::qWaitFor([&] { return screen(around) != before; }, 10000) || fail("no text box"));
    }

    // The floating text bar, found by its near-black body: the rows that hold a long run of it give
    // its top and bottom, and its middle row its right end.
    std::optional<QRect> textBar() const
    {
        const QRect frame = editorFrame();
        const QImage shot = screen(frame);
        const auto isBody = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 60; };
        int top = -1, bottom = -1, left = shot.width();
        for (int y = 0; y < shot.height(); ++y) {
            int run = 0;
            for (int x = 0; x < shot.width(); ++x) {
                run = isBody(x, y) ? run + 1 : 0;
                if (run == 200) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    left = std::min(left, x - 199);
                }
            }
        }
        if (top < 0 || bottom - top < 30)
            return std::nullopt;
        const int middle = (top + bottom) / 2;
        int right = -1;
        for (int x = left; x < shot.width(); ++x)
            if (isBody(x, middle))
                right = x;
        return QRect(QPoint(left, top), QPoint(right, bottom)).translated(frame.topLeft());
    }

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

// The floating text bar's toggles from its right end: 10 points of padding, the alignment menu, the
// italic toggle and the bold toggle, each 34 points wide with 8 points between them.
QPoint italicToggle(const QRect& bar) { return QPoint(bar.right() + 1 - 10 - 34 - 8 - 17, bar.center().y()); }
QPoint boldToggle(const QRect& bar) { return QPoint(bar.right() + 1 - 10 - 34 - 8 - 34 - 8 - 17, bar.center().y()); }

// Whether a toggle shows on: its rounded background is white at 0.18 over the bar, not 0.05.
bool toggleShowsOn(const EditorRun& run, const QPoint& centre)
{
    const QImage patch = run.screen(QRect(centre + QPoint(-13, -11), QSize(3, 3)));
    return !patch.isNull() && qGray(patch.pixel(1, 1)) > 55;
}

struct Ink
{
    int count = 0;
    // How far right the text's top third lies of its bottom third: an upright text's glyphs lean
    // less than an italic one's.
    double lean = 0;
};

// The dark pixels of an image, and how they lean.
Ink inkOf(const QImage& image)
{
    Ink ink;
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                ++ink.count;
                bounds |= QRect(x, y, 1, 1);
            }
    double top = 0, bottom = 0;
    int topCount = 0, bottomCount = 0;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            if (qGray(image.pixel(x, y)) >= 100)
                continue;
            if (y < bounds.top() + bounds.height() / 3) {
                top += x;
                ++topCount;
            } else if (y > bounds.bottom() - bounds.height() / 3) {
                bottom += x;
                ++bottomCount;
            }
        }
    if (topCount > 0 && bottomCount > 0)
        ink.lean = top / topCount - bottom / bottomCount;
    return ink;
}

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
    ASSERT_TRUE(run.openTextBoxAt(QPoint(frame.left() + frame.width() * 25 / 100, frame.center().y())));
    ASSERT_TRUE(run.type(QStringLiteral("Ship it")));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));

    // The same words on the right half, bold through Ctrl+B while typing, committed with keypad Enter.
    ASSERT_TRUE(run.openTextBoxAt(QPoint(frame.left() + frame.width() * 60 / 100, frame.center().y())));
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

// Text styled from the floating bar and with Ctrl+B and Ctrl+I: the export carries each style, a
// reopened text keeps it, and undo brings back each earlier export exactly.
TEST(EditorEndToEnd, TextStyledFromTheBarAndWithKeysIsExportedKeptOnReopeningAndUndone)
{
    EditorRun run;
    ASSERT_TRUE(run.openEditor()) << run.app.standardError().toStdString();
    const QRect frame = run.editorFrame();
    ASSERT_FALSE(frame.isEmpty());
    const QPoint anchor(frame.left() + frame.width() * 30 / 100, frame.center().y() + 60);
    ASSERT_TRUE(run.openTextBoxAt(anchor));
    ASSERT_TRUE(run.type(QStringLiteral("Ship it")));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));

    // Committed, the text stays selected under its bar.
    std::optional<QRect> bar;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bar = run.textBar()).has_value(); }, 10000));
    QStringList downloaded;
    const auto download = [&] {
        const QString path = run.download(downloaded);
        downloaded.append(QFileInfo(path).fileName());
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    };
    const QImage plain = download();
    ASSERT_FALSE(plain.isNull());

    // Bold from the bar, then Ctrl+I.
    ASSERT_FALSE(toggleShowsOn(run, boldToggle(*bar)));
    ASSERT_FALSE(toggleShowsOn(run, italicToggle(*bar)));
    ASSERT_TRUE(run.click(boldToggle(*bar)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggleShowsOn(run, boldToggle(*bar)); }, 10000));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+i")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggleShowsOn(run, italicToggle(*bar)); }, 10000));
    const QImage boldItalic = download();
    ASSERT_FALSE(boldItalic.isNull());

    // Ctrl+B turns bold off again.
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+b")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toggleShowsOn(run, boldToggle(*bar)); }, 10000));
    const QImage italic = download();
    ASSERT_FALSE(italic.isNull());

    const Ink plainInk = inkOf(plain);
    const Ink boldItalicInk = inkOf(boldItalic);
    const Ink italicInk = inkOf(italic);
    EXPECT_GT(plainInk.count, 150);
    EXPECT_GT(boldItalicInk.count, plainInk.count * 11 / 10) << plainInk.count << " " << boldItalicInk.count;
    EXPECT_LT(italicInk.count, boldItalicInk.count);
    EXPECT_GT(boldItalicInk.lean, plainInk.lean + 2) << plainInk.lean << " " << boldItalicInk.lean;
    EXPECT_GT(italicInk.lean, plainInk.lean + 2) << plainInk.lean << " " << italicInk.lean;

    // The draft style moves on alone (bold, with the text tool and nothing selected). A click on the
    // text selects it and shows its own style; Return opens it again and Escape closes it: the
    // export is the same.
    ASSERT_TRUE(run.key(QStringLiteral("Escape")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.textBar(); }, 10000));
    ASSERT_TRUE(run.key(QStringLiteral("t")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+b")));
    ASSERT_TRUE(run.key(QStringLiteral("Escape")));
    ASSERT_TRUE(run.click(anchor + QPoint(20, 12)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (bar = run.textBar()) && toggleShowsOn(run, italicToggle(*bar)); }, 10000));
    EXPECT_FALSE(toggleShowsOn(run, boldToggle(*bar)));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(run.key(QStringLiteral("Escape")));
    EXPECT_EQ(download(), italic);

    // Undo takes back Ctrl+B, then Ctrl+I and the bar's bold: each export is the earlier one.
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    EXPECT_EQ(download(), boldItalic);
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+z")));
    EXPECT_EQ(download(), plain);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

TEST(EditorEndToEnd, BTurnsTheBackgroundOnAndTheExportCarriesIt)
{
    EditorRun run;
    ASSERT_TRUE(run.openEditor()) << run.app.standardError().toStdString();
    // The keys reach the editor in order: the download follows the background's change.
    ASSERT_TRUE(run.key(QStringLiteral("b")));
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
