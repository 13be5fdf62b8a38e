// The real bundle as a screen reader meets it: accessibility on, its tree read over AT-SPI with
// libatspi on an accessibility bus of the test's own, keys pressed on the display as a user does.
#include "AccessibilityBus.h"
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "DesktopProgram.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Onboarding/OnboardingTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>

namespace {

QString describe(const QList<QJsonObject>& nodes)
{
    QStringList lines;
    for (const QJsonObject& node : nodes)
        lines << QString(node.value(QStringLiteral("depth")).toInt() * 2, QLatin1Char(' '))
                     + node.value(QStringLiteral("role")).toString() + QStringLiteral(" \"")
                     + node.value(QStringLiteral("name")).toString() + QLatin1Char('"');
    return lines.join(QLatin1Char('\n'));
}

bool has(const QList<QJsonObject>& nodes, const QString& role, const QString& name)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const QJsonObject& node) {
        return node.value(QStringLiteral("role")).toString() == role
               && node.value(QStringLiteral("name")).toString() == name;
    });
}

// The name of the selected item of the list named `list`; empty when there is none.
QString selectedItem(const QList<QJsonObject>& nodes, const QString& list)
{
    for (qsizetype index = 0; index < nodes.size(); ++index) {
        if (nodes[index].value(QStringLiteral("role")).toString() != QStringLiteral("list")
            || nodes[index].value(QStringLiteral("name")).toString() != list)
            continue;
        const int depth = nodes[index].value(QStringLiteral("depth")).toInt();
        for (qsizetype item = index + 1;
             item < nodes.size() && nodes[item].value(QStringLiteral("depth")).toInt() > depth; ++item)
            if (nodes[item].value(QStringLiteral("role")).toString() == QStringLiteral("list item")
                && AccessibilityBus::hasState(nodes[item], QStringLiteral("selected")))
                return nodes[item].value(QStringLiteral("name")).toString();
    }
    return {};
}

// Whether a screen reader was told of an element with that role (any role when empty) and name by
// an event of that type.
bool told(const QList<QJsonObject>& events, const QString& type, const QString& role, const QString& name)
{
    return std::any_of(events.begin(), events.end(), [&](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString() == type
               && event.value(QStringLiteral("detail")).toInt() == 1
               && (role.isEmpty() || event.value(QStringLiteral("role")).toString() == role)
               && event.value(QStringLiteral("name")).toString() == name;
    });
}

// The events, one a line, for the message of a failed expectation.
QString describeEvents(const QList<QJsonObject>& events)
{
    QStringList lines;
    for (const QJsonObject& event : events)
        lines << event.value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                     + QString::number(event.value(QStringLiteral("detail")).toInt()) + QLatin1Char(' ')
                     + event.value(QStringLiteral("role")).toString() + QStringLiteral(" \"")
                     + event.value(QStringLiteral("name")).toString() + QStringLiteral("\" ")
                     + event.value(QStringLiteral("data")).toString();
    return lines.join(QLatin1Char('\n'));
}

// The announcements a screen reader was handed, in order: the message of each.
QStringList announcements(const QList<QJsonObject>& events)
{
    QStringList messages;
    for (const QJsonObject& event : events)
        if (event.value(QStringLiteral("type")).toString() == QStringLiteral("object:announcement"))
            messages << event.value(QStringLiteral("data")).toString();
    return messages;
}

// The index of the first event at `from` or after it that `matches`; -1 when there is none.
qsizetype indexOf(const QList<QJsonObject>& events, const std::function<bool(const QJsonObject&)>& matches,
                  qsizetype from = 0)
{
    for (qsizetype index = std::max<qsizetype>(from, 0); index < events.size(); ++index)
        if (matches(events[index]))
            return index;
    return -1;
}

std::function<bool(const QJsonObject&)> announcing(const QString& message)
{
    return [message](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString() == QStringLiteral("object:announcement")
               && event.value(QStringLiteral("data")).toString() == message;
    };
}

// The keyboard coming to the element with that name: the focus event a screen reader reads it on.
std::function<bool(const QJsonObject&)> focusOn(const QString& name)
{
    return [name](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString() == QStringLiteral("focus:")
               && event.value(QStringLiteral("name")).toString() == name;
    };
}

// Milliseconds between two events as the screen reader got them.
double millisecondsBetween(const QJsonObject& earlier, const QJsonObject& later)
{
    return later.value(QStringLiteral("time")).toDouble() - earlier.value(QStringLiteral("time")).toDouble();
}

// Whether the event makes a screen reader speak of the element or message it names: an
// announcement, or the keyboard or a window coming to it.
bool speaksOf(const QJsonObject& event, const QString& text)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    const bool comes = type == QStringLiteral("focus:") || type == QStringLiteral("window:activate")
                       || (type == QStringLiteral("object:state-changed:focused")
                           && event.value(QStringLiteral("detail")).toInt() == 1);
    if (type == QStringLiteral("object:announcement"))
        return event.value(QStringLiteral("data")).toString().contains(text);
    return comes && event.value(QStringLiteral("name")).toString().contains(text);
}

// The events of that type, of any element.
qsizetype countOf(const QList<QJsonObject>& events, const QString& type)
{
    return std::count_if(events.begin(), events.end(), [&](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString() == type;
    });
}

// The value of the first element with that role and name; none when there is no such element.
std::optional<double> valueOf(const QList<QJsonObject>& nodes, const QString& role, const QString& name)
{
    for (const QJsonObject& node : nodes)
        if (node.value(QStringLiteral("role")).toString() == role
            && node.value(QStringLiteral("name")).toString() == name && !node.value(QStringLiteral("value")).isNull())
            return node.value(QStringLiteral("value")).toDouble();
    return std::nullopt;
}

const QString islandTitle = QStringLiteral("Island");

// The real bundle on an X server, a session bus and an accessibility bus of this test alone.
struct AccessibleRun
{
    TestEnvironment environment;
    PrivateDisplay display;
    DBusDaemon bus;
    AccessibilityBus accessibility{display, bus.address()};
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("orrilo.e2e"));
    QList<QJsonObject> events;

    AccessibleRun() { QDir().mkpath(folder); }
    ~AccessibleRun()
    {
        if (app.isRunning())
            app.stop(SIGTERM);
    }

    bool start()
    {
        if (!accessibility.isRunning())
            return false;
        app.environment = accessibility.applicationEnvironment(display.environment(app.environment));
        app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start();
        return app.waitUntilReady();
    }

    // Keeps the events a screen reader listens for, once the application (when running) sends them.
    bool listen() { return accessibility.listen(app.isRunning() ? app.processId() : 0); }
    QList<QJsonObject> tree() { return accessibility.shownTree(app.processId()); }
    // Waits until the tree shows what `shows` looks for; the last tree read.
    QList<QJsonObject> waitForTree(const std::function<bool(const QList<QJsonObject>&)>& shows)
    {
        QList<QJsonObject> nodes;
        app.waitFor([&] {
            nodes = tree();
            return shows(nodes);
        });
        return nodes;
    }
    // Waits until an event of that type names an element with that role and name.
    bool waitToBeTold(const QString& type, const QString& role, const QString& name)
    {
        return app.waitFor([&] {
            events += accessibility.events();
            return told(events, type, role, name);
        });
    }

    // Waits until the events kept hold one that `matches`.
    bool waitForEvent(const std::function<bool(const QJsonObject&)>& matches)
    {
        return app.waitFor([&] {
            events += accessibility.events();
            return indexOf(events, matches) >= 0;
        });
    }
    // Waits until a screen reader is handed that message as an announcement of its own.
    bool waitToHear(const QString& message) { return waitForEvent(announcing(message)); }

    // The events a screen reader is sent for each key of `moves` (a key and the element the
    // keyboard goes to), pressed in turn once `window` holds the keyboard: from the focus event of
    // the previous move to that of its own. The last move only closes the one before it. None when
    // a move did not come.
    std::optional<QList<qsizetype>> eventsPerMove(const QString& window,
                                                  const QList<std::pair<QString, QString>>& moves)
    {
        events.clear();
        accessibility.events();
        qsizetype previous = -1;
        QList<qsizetype> ends;
        for (const auto& [keys, target] : moves) {
            if (display.keyboardFocus() != window || !key(keys))
                return std::nullopt;
            qsizetype end = -1;
            if (!app.waitFor([&] {
                    events += accessibility.events();
                    return (end = indexOf(events, focusOn(target), previous + 1)) >= 0;
                }))
                return std::nullopt;
            ends << (previous = end);
        }
        QList<qsizetype> counts;
        for (qsizetype move = 0; move + 1 < ends.size(); ++move)
            counts << ends[move] - (move == 0 ? -1 : ends[move - 1]);
        return counts;
    }

    QString shoot(const QString& name, QColor color)
    {
        const QString path = writeFile(folder + QLatin1Char('/') + name, solidPng(color));
        return app.waitFor([&] { return app.eventPaths(QStringLiteral("screenshot_detected")).contains(path); })
                   ? path
                   : QString();
    }
    bool xdotool(const QStringList& arguments) const
    {
        int exitCode = -1;
        display.run(QStringLiteral("xdotool"), arguments, &exitCode);
        return exitCode == 0;
    }
    bool key(const QString& keys) const { return xdotool({QStringLiteral("key"), keys}); }
    // Types as a person does, a key every `delay` milliseconds.
    bool type(const QString& text, int delay) const
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delay), text});
    }
    bool pointAt(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }
    // The one visible window with that title, once it holds the keyboard (the pointer on it gives
    // it the keyboard where hovering does).
    QString windowWithKeyboard(const QString& title, bool hover)
    {
        QString window;
        if (!app.waitFor([&] { return !(window = display.visibleWindow(title)).isEmpty(); }))
            return {};
        if (hover) {
            const std::optional<QRect> frame = display.frame(window);
            if (!frame || !pointAt(frame->center()))
                return {};
        }
        return app.waitFor([&] { return display.keyboardFocus() == window; }) ? window : QString();
    }
    // A user past the onboarding, the pointer away from where the island shows: nothing keeps the
    // island up, and it counts down to its hide.
    bool startPastOnboarding()
    {
        suite.set(QStringLiteral("onboarding.floatingThumbnail.v1.completed"), true);
        return start() && pointAt(QPoint(5, 5));
    }
    // Screenshots with these names, the last one the newest, and the island that shows them with
    // the keyboard it took when it showed.
    QString islandWithScreenshots(const QStringList& names)
    {
        const QColor colors[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
        for (qsizetype index = 0; index < names.size(); ++index)
            if (shoot(names[index], colors[index % 3]).isEmpty())
                return {};
        return windowWithKeyboard(islandTitle, false);
    }
    QString selectedFileName() const
    {
        const auto state = app.state();
        return state && state->selectedScreenshotPath ? QFileInfo(*state->selectedScreenshotPath).fileName()
                                                      : QString();
    }
};

} // namespace

// The island names the screenshot its keys act on, and a screen reader hears it change with Left
// and Right; the editor's controls have names, and the result of Ctrl+D is read out.
TEST(AccessibilityEndToEnd, TheIslandNamesItsSelectedScreenshotAndTheEditorReadsOutItsResults)
{
    AccessibleRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    // The first launch's onboarding speaks.
    QList<QJsonObject> nodes = run.waitForTree([](const QList<QJsonObject>& nodes) {
        return has(nodes, QStringLiteral("heading"), OnboardingTexts::welcomeTitle(QStringLiteral("Orrilo")));
    });
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();

    const QStringList shots{QStringLiteral("Screenshot 2026-12-14 at 09.00.01.png"),
                            QStringLiteral("Screenshot 2026-12-14 at 09.00.02.png"),
                            QStringLiteral("Screenshot 2026-12-14 at 09.00.03.png")};
    const QColor colors[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
    for (qsizetype index = 0; index < shots.size(); ++index)
        ASSERT_FALSE(run.shoot(shots[index], colors[index]).isEmpty()) << run.app.standardError().toStdString();
    const QString island = run.windowWithKeyboard(QStringLiteral("Island"), true);
    ASSERT_FALSE(island.isEmpty());

    // The newest screenshot is selected, and the list's selected item is named after its file.
    nodes = run.waitForTree([&](const QList<QJsonObject>& nodes) {
        return selectedItem(nodes, QStringLiteral("Screenshots")) == shots[2];
    });
    ASSERT_EQ(selectedItem(nodes, QStringLiteral("Screenshots")), shots[2]) << describe(nodes).toStdString();
    EXPECT_EQ(run.selectedFileName(), shots[2]);
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();
    for (const char* button : {"Copy", "Annotate", "Share", "View in Folder", "Delete", "Close"})
        EXPECT_TRUE(has(nodes, QStringLiteral("push button"), QString::fromLatin1(button))) << button;

    // Right and Left move the selection; the item it moves to is named as the keyboard comes to it.
    ASSERT_TRUE(run.listen());
    const struct
    {
        const char* key;
        qsizetype selected;
    } presses[] = {{"Right", 1}, {"Right", 0}, {"Left", 1}, {"Left", 2}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.key);
        ASSERT_EQ(run.display.keyboardFocus(), island);
        ASSERT_TRUE(run.key(QString::fromLatin1(press.key)));
        const QString expected = shots[press.selected];
        ASSERT_TRUE(run.app.waitFor([&] { return run.selectedFileName() == expected; }));
        EXPECT_TRUE(
            run.waitToBeTold(QStringLiteral("object:state-changed:focused"), QStringLiteral("list item"), expected));
        nodes = run.waitForTree([&](const QList<QJsonObject>& nodes) {
            return selectedItem(nodes, QStringLiteral("Screenshots")) == expected;
        });
        EXPECT_EQ(selectedItem(nodes, QStringLiteral("Screenshots")), expected);
    }

    // The editor: every control named, and a download read out.
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+e")));
    const QString editor = run.windowWithKeyboard(QStringLiteral("Edit ") + shots[2], false);
    ASSERT_FALSE(editor.isEmpty());
    nodes = run.waitForTree([](const QList<QJsonObject>& nodes) {
        return has(nodes, QStringLiteral("check box"), QStringLiteral("Outline Rectangle"));
    });
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();
    for (const char* button : {"Undo", "Redo", "Zoom out", "Zoom in", "Share", "Download"})
        EXPECT_TRUE(has(nodes, QStringLiteral("push button"), QString::fromLatin1(button))) << button;
    run.events.clear();
    run.accessibility.events();
    ASSERT_EQ(run.display.keyboardFocus(), editor);
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+d")));
    EXPECT_TRUE(run.waitToHear(QStringLiteral("Downloaded"))) << run.app.standardError().toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// The onboarding's last step reads out the first screenshot's arrival; the tray's popovers speak,
// and a screen reader's press opens the settings.
TEST(AccessibilityEndToEnd, TheOnboardingReadsOutTheFirstScreenshotAndTheTrayPopoversSpeak)
{
    AccessibleRun run;
    run.suite.set(QStringLiteral("onboarding.autoResumeStep"), QStringLiteral("firstScreenshot"));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString waiting = AccessibleText::spoken(OnboardingTexts::waitingForScreenshot());
    QList<QJsonObject> nodes =
        run.waitForTree([&](const QList<QJsonObject>& nodes) { return has(nodes, QStringLiteral("label"), waiting); });
    ASSERT_TRUE(has(nodes, QStringLiteral("label"), waiting)) << describe(nodes).toStdString();
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();

    ASSERT_TRUE(run.listen());
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"), Qt::darkGreen).isEmpty());
    EXPECT_TRUE(run.waitToHear(OnboardingTexts::screenshotDetected()));

    // The status item, where the desktop has no tray, is a button; it opens the action popover, as
    // a click on it does.
    EXPECT_TRUE(has(run.tree(), QStringLiteral("push button"), QStringLiteral("Orrilo")));
    const QStringList items = run.display.visibleWindows(QStringLiteral("Status item"));
    ASSERT_EQ(items.size(), 1);
    const std::optional<QRect> item = run.display.frame(items.first());
    ASSERT_TRUE(item);
    ASSERT_TRUE(run.xdotool({QStringLiteral("mousemove"), QString::number(item->center().x()),
                             QString::number(item->center().y()), QStringLiteral("click"), QStringLiteral("1")}));
    nodes = run.waitForTree([](const QList<QJsonObject>& nodes) {
        return has(nodes, QStringLiteral("push button"), QStringLiteral("Editor"));
    });
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();
    for (const char* button : {"Settings", "Screenshot", "Editor", "Open Screenshot Tool"})
        EXPECT_TRUE(has(nodes, QStringLiteral("push button"), QString::fromLatin1(button))) << button;

    ASSERT_TRUE(
        run.accessibility.press(run.app.processId(), QStringLiteral("push button"), QStringLiteral("Settings")));
    nodes = run.waitForTree([](const QList<QJsonObject>& nodes) {
        return has(nodes, QStringLiteral("spin button"), QStringLiteral("Max history"));
    });
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();
    const auto history = std::find_if(nodes.begin(), nodes.end(), [](const QJsonObject& node) {
        return node.value(QStringLiteral("name")).toString() == QStringLiteral("Max history");
    });
    ASSERT_NE(history, nodes.end()) << describe(nodes).toStdString();
    EXPECT_FALSE(history->value(QStringLiteral("value")).isNull());
    EXPECT_TRUE(has(nodes, QStringLiteral("check box"), QStringLiteral("Launch at login")));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

namespace {

const QStringList threeShots{QStringLiteral("Screenshot 2026-12-15 at 09.00.01.png"),
                             QStringLiteral("Screenshot 2026-12-15 at 09.00.02.png"),
                             QStringLiteral("Screenshot 2026-12-15 at 09.00.03.png")};

} // namespace

// In the default configuration the island counts down to its hide many times a second, and the
// tray item refreshes every few seconds: neither tells a screen reader of names or descriptions that
// did not change, so the keys' own news (the item Right moves to) comes at once.
TEST(AccessibilityEndToEnd, TheCountdownAndTheTrayRefreshTellAScreenReaderNothing)
{
    AccessibleRun run;
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    const QString island = run.islandWithScreenshots(threeShots);
    ASSERT_FALSE(island.isEmpty());
    ASSERT_TRUE(run.listen());
    run.accessibility.events();
    // Long enough for a hundred ticks of the countdown and a refresh of the tray item.
    QTest::qWait(3500);
    const QList<QJsonObject> quiet = run.accessibility.events();
    EXPECT_EQ(countOf(quiet, QStringLiteral("object:property-change:accessible-name")), 0);
    EXPECT_EQ(countOf(quiet, QStringLiteral("object:property-change:accessible-description")), 0);
    EXPECT_EQ(countOf(quiet, QStringLiteral("object:value-changed")), 0);
    // The island was counting down all along: it is still up, its hide some way off.
    ASSERT_EQ(run.display.visibleWindows(islandTitle).size(), 1);

    // The keys' news: the item moved to, with the keyboard, and of the rest nothing (the toolbar,
    // the file-name row and the preview follow the selection without a word).
    const std::optional<QList<qsizetype>> perKey =
        run.eventsPerMove(island, {{QStringLiteral("Right"), threeShots[1]},
                                   {QStringLiteral("Left"), threeShots[2]},
                                   {QStringLiteral("Right"), threeShots[1]}});
    ASSERT_TRUE(perKey);
    for (const qsizetype count : *perKey)
        EXPECT_LE(count, 3);
    QStringList others;
    for (const QJsonObject& event : std::as_const(run.events))
        if (event.value(QStringLiteral("role")).toString() != QStringLiteral("list item"))
            others << event.value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                          + event.value(QStringLiteral("name")).toString();
    EXPECT_EQ(others, QStringList());
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// A rename typed from the keyboard alone, slower than the island's delay: the island stays while
// the field is open, the whole name reaches the file, and then the island hides after its delay.
TEST(AccessibilityEndToEnd, AKeyboardRenameOutlastsTheDelayAndTheIslandHidesAfterIt)
{
    AccessibleRun run;
    run.suite.set(QStringLiteral("settings.islandDurationSeconds"), 2.0);
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.shoot(threeShots[0], Qt::darkCyan).isEmpty());
    // The pointer keeps the island up until the rename has begun, however slow this machine is.
    const QString island = run.windowWithKeyboard(islandTitle, true);
    ASSERT_FALSE(island.isEmpty());
    ASSERT_TRUE(run.listen());
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    ASSERT_TRUE(
        run.waitToBeTold(QStringLiteral("object:state-changed:focused"), QString(), QStringLiteral("Filename")));
    // From here only the open field keeps it: half the name, a pause longer than the delay (where
    // the island used to go, and the rest of the name with it), then the rest.
    ASSERT_TRUE(run.pointAt(QPoint(5, 5)));
    ASSERT_TRUE(run.type(QStringLiteral("Typed slowly"), 60));
    QTest::qWait(3000);
    ASSERT_EQ(run.display.visibleWindows(islandTitle).size(), 1);
    ASSERT_EQ(run.display.keyboardFocus(), island);
    ASSERT_TRUE(run.type(QStringLiteral(" by keyboard"), 60));
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    const QString renamed = run.folder + QStringLiteral("/Typed slowly by keyboard.png");
    ASSERT_TRUE(run.app.waitFor([&] { return QFileInfo::exists(renamed); })) << run.app.standardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(run.folder + QLatin1Char('/') + threeShots[0]));
    EXPECT_TRUE(run.app.waitFor([&] { return run.display.visibleWindows(islandTitle).isEmpty(); }));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Backspace moves the selected screenshot to the Trash: a screen reader hears which one, and the
// screenshot the island then shows is the selected one, with the keyboard on it.
TEST(AccessibilityEndToEnd, ADeletionIsReadOutAndLeavesTheShownScreenshotSelected)
{
    AccessibleRun run;
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    const QString island = run.islandWithScreenshots(threeShots);
    ASSERT_FALSE(island.isEmpty());
    ASSERT_TRUE(run.listen());
    ASSERT_TRUE(run.key(QStringLiteral("BackSpace")));
    EXPECT_TRUE(run.waitToHear(QStringLiteral("Moved to the Trash: ") + threeShots[2]));
    EXPECT_TRUE(
        run.waitToBeTold(QStringLiteral("object:state-changed:focused"), QStringLiteral("list item"), threeShots[1]));
    const QList<QJsonObject> nodes = run.waitForTree([](const QList<QJsonObject>& nodes) {
        return selectedItem(nodes, QStringLiteral("Screenshots")) == threeShots[1];
    });
    EXPECT_EQ(selectedItem(nodes, QStringLiteral("Screenshots")), threeShots[1]) << describe(nodes).toStdString();
    EXPECT_EQ(run.selectedFileName(), threeShots[1]);
    EXPECT_FALSE(QFileInfo::exists(run.folder + QLatin1Char('/') + threeShots[2]));

    // The next Backspace deletes the screenshot just named and shown.
    ASSERT_EQ(run.display.keyboardFocus(), island);
    ASSERT_TRUE(run.key(QStringLiteral("BackSpace")));
    EXPECT_TRUE(run.waitToHear(QStringLiteral("Moved to the Trash: ") + threeShots[1]));
    EXPECT_TRUE(run.app.waitFor([&] { return run.selectedFileName() == threeShots[0]; }));
    EXPECT_TRUE(QFileInfo::exists(run.folder + QLatin1Char('/') + threeShots[0]));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Return on the onboarding's first step: the keyboard moves onto the next step's title, which a
// screen reader reads with the step's text.
TEST(AccessibilityEndToEnd, AnOnboardingStepChangePutsTheKeyboardOnTheNewStep)
{
    AccessibleRun run;
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString title = OnboardingTexts::welcomeTitle(QStringLiteral("Orrilo"));
    ASSERT_FALSE(run.windowWithKeyboard(title, false).isEmpty());
    ASSERT_TRUE(run.listen());
    ASSERT_TRUE(run.key(QStringLiteral("Return")));
    const QString heading = OnboardingTexts::permissionsTitle(QStringLiteral("Orrilo"));
    EXPECT_TRUE(run.waitToBeTold(QStringLiteral("object:state-changed:focused"), QStringLiteral("heading"), heading));
    const QList<QJsonObject> nodes = run.tree();
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const QJsonObject& node) {
        return node.value(QStringLiteral("name")).toString() == heading;
    });
    ASSERT_NE(found, nodes.end()) << describe(nodes).toStdString();
    EXPECT_EQ(found->value(QStringLiteral("description")).toString(),
              OnboardingTexts::permissionsBody(QStringLiteral("Orrilo")));
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// The background inspector's sliders move from the keyboard by what a screen reader reads out:
// Right on Padding adds one point.
TEST(AccessibilityEndToEnd, RightOnAnInspectorSliderMovesItByOneShownUnit)
{
    AccessibleRun run;
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.islandWithScreenshots({threeShots[0]}).isEmpty());
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+e")));
    const QString editor = run.windowWithKeyboard(QStringLiteral("Edit ") + threeShots[0], false);
    ASSERT_FALSE(editor.isEmpty());
    ASSERT_TRUE(run.key(QStringLiteral("b")));
    const QString automatic = QStringLiteral("Automatic");
    QList<QJsonObject> nodes = run.waitForTree([&](const QList<QJsonObject>& nodes) {
        return valueOf(nodes, QStringLiteral("slider"), QStringLiteral("Padding")).has_value();
    });
    ASSERT_TRUE(valueOf(nodes, QStringLiteral("slider"), QStringLiteral("Padding"))) << describe(nodes).toStdString();
    ASSERT_TRUE(run.accessibility.press(run.app.processId(), QStringLiteral("check box"), automatic));
    ASSERT_TRUE(run.listen());
    const auto paddingEnabled = [](const QList<QJsonObject>& nodes) {
        return std::any_of(nodes.begin(), nodes.end(), [](const QJsonObject& node) {
            return node.value(QStringLiteral("role")).toString() == QStringLiteral("slider")
                   && node.value(QStringLiteral("name")).toString() == QStringLiteral("Padding")
                   && AccessibilityBus::hasState(node, QStringLiteral("enabled"));
        });
    };
    nodes = run.waitForTree(paddingEnabled);
    ASSERT_TRUE(paddingEnabled(nodes)) << describe(nodes).toStdString();
    ASSERT_TRUE(run.accessibility.focus(run.app.processId(), QStringLiteral("slider"), QStringLiteral("Padding")));
    ASSERT_TRUE(run.waitToBeTold(QStringLiteral("object:state-changed:focused"), QStringLiteral("slider"),
                                 QStringLiteral("Padding")));
    const std::optional<double> before = valueOf(run.tree(), QStringLiteral("slider"), QStringLiteral("Padding"));
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, std::round(*before));
    ASSERT_EQ(run.display.keyboardFocus(), editor);
    ASSERT_TRUE(run.key(QStringLiteral("Right")));
    std::optional<double> after;
    EXPECT_TRUE(run.app.waitFor([&] {
        after = valueOf(run.tree(), QStringLiteral("slider"), QStringLiteral("Padding"));
        return after && *after != *before;
    }));
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *before + 1);
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// An arrow key in the island tells a screen reader no more than a move between Qt's own push
// buttons does (the keyboard leaving one element and coming to the next: three events), measured
// on the same accessibility bus: a screen reader keeps up with a held key.
TEST(AccessibilityEndToEnd, AnArrowKeyInTheIslandSendsNoMoreEventsThanARowOfQtButtons)
{
    AccessibleRun run;
    ASSERT_TRUE(run.listen());
    std::optional<QList<qsizetype>> buttons;
    {
        QProcessEnvironment environment = run.accessibility.applicationEnvironment(run.display.environment());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const DesktopProgram row(QStringLiteral(ORRILO_TEST_BUTTON_ROW), {}, environment);
        const QString window = run.windowWithKeyboard(QStringLiteral("Button Row"), false);
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(run.waitForEvent(focusOn(QStringLiteral("One"))));
        buttons = run.eventsPerMove(window, {{QStringLiteral("Right"), QStringLiteral("Two")},
                                             {QStringLiteral("Right"), QStringLiteral("Three")},
                                             {QStringLiteral("Left"), QStringLiteral("Two")},
                                             {QStringLiteral("Left"), QStringLiteral("One")},
                                             {QStringLiteral("Right"), QStringLiteral("Two")}});
    }
    ASSERT_TRUE(buttons);
    // The measure is what it is said to be.
    EXPECT_EQ(*std::max_element(buttons->begin(), buttons->end()), 3);

    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    const QString island = run.islandWithScreenshots(threeShots);
    ASSERT_FALSE(island.isEmpty());
    ASSERT_TRUE(run.waitForEvent(focusOn(threeShots[2])));
    const std::optional<QList<qsizetype>> arrows =
        run.eventsPerMove(island, {{QStringLiteral("Right"), threeShots[1]},
                                   {QStringLiteral("Right"), threeShots[0]},
                                   {QStringLiteral("Left"), threeShots[1]},
                                   {QStringLiteral("Left"), threeShots[2]},
                                   {QStringLiteral("Right"), threeShots[1]}});
    ASSERT_TRUE(arrows);
    for (const qsizetype count : *arrows)
        EXPECT_LE(count, *std::max_element(buttons->begin(), buttons->end()));
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// Screenshots that come one after another while a screen reader still speaks of the first: each is
// announced as the island shows it (within 200 ms of the island coming up; on a shown island, as
// the first thing the screen reader hears of it, before the keyboard comes to its item), and after
// the newest's announcement nothing speaks of an older one. What is said last is what Backspace
// then trashes.
TEST(AccessibilityEndToEnd, EachNewScreenshotIsAnnouncedAsItShowsAndNothingOlderFollows)
{
    AccessibleRun run;
    ASSERT_TRUE(run.listen());
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    const auto announced = [](const QString& name) { return QStringLiteral("New screenshot: ") + name; };

    // The first, while the island is hidden: said as the island comes up.
    ASSERT_FALSE(run.shoot(threeShots[0], Qt::darkCyan).isEmpty());
    ASSERT_TRUE(run.waitToHear(announced(threeShots[0]))) << describeEvents(run.events).toStdString();
    const qsizetype first = indexOf(run.events, announcing(announced(threeShots[0])));
    const qsizetype shown = indexOf(run.events, [](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString() == QStringLiteral("object:state-changed:showing")
               && event.value(QStringLiteral("role")).toString() == QStringLiteral("frame")
               && event.value(QStringLiteral("name")).toString() == islandTitle;
    });
    ASSERT_GE(shown, 0);
    EXPECT_LE(std::abs(millisecondsBetween(run.events[shown], run.events[first])), 200);
    ASSERT_FALSE(run.windowWithKeyboard(islandTitle, false).isEmpty());
    ASSERT_TRUE(run.waitForEvent(focusOn(threeShots[0])));
    QStringList heard = announcements(run.events);

    // Two more at once, the first still being read.
    run.events.clear();
    run.accessibility.events();
    for (qsizetype index : {1, 2})
        ASSERT_FALSE(run.shoot(threeShots[index], index == 1 ? Qt::darkMagenta : Qt::darkYellow).isEmpty());
    ASSERT_TRUE(run.waitToHear(announced(threeShots[2])));
    ASSERT_TRUE(run.waitForEvent(focusOn(threeShots[2])));
    const qsizetype newest = indexOf(run.events, announcing(announced(threeShots[2])));
    EXPECT_LT(newest, indexOf(run.events, focusOn(threeShots[2])));
    ASSERT_FALSE(run.events.isEmpty());
    EXPECT_EQ(run.events.first().value(QStringLiteral("type")).toString(), QStringLiteral("object:announcement"))
        << describeEvents(run.events).toStdString();
    // Said in the order they came, each once (the middle one may have come with the newest).
    heard += announcements(run.events);
    QStringList expected{announced(threeShots[0]), announced(threeShots[1]), announced(threeShots[2])};
    if (!heard.contains(expected[1]))
        expected.removeAt(1);
    EXPECT_EQ(heard, expected);

    // Backspace trashes the one said last; it says so, and nothing older came in between.
    ASSERT_TRUE(run.app.waitFor([&] { return run.display.keyboardFocus() == run.display.visibleWindow(islandTitle); }));
    ASSERT_TRUE(run.key(QStringLiteral("BackSpace")));
    const QString trashed = QStringLiteral("Moved to the Trash: ") + threeShots[2];
    ASSERT_TRUE(run.waitToHear(trashed));
    EXPECT_FALSE(QFileInfo::exists(run.folder + QLatin1Char('/') + threeShots[2]));
    for (qsizetype index = newest + 1; index < indexOf(run.events, announcing(trashed)); ++index)
        for (const QString& older : {threeShots[0], threeShots[1]})
            EXPECT_FALSE(speaksOf(run.events[index], older))
                << run.events[index].value(QStringLiteral("type")).toString().toStdString() << " "
                << older.toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// The first launch: the window is read once, by its title, as a window (no dialog inside it to be
// read again); the keyboard is on the step's title. Once a screenshot arrives on the last step,
// its status is an announcement of its own, within 500 ms of the step showing it (its button
// changes with it), and nothing of the window is read again with it.
TEST(AccessibilityEndToEnd, TheOnboardingIsReadOnceByItsTitleAndItsStatusIsAnAnnouncementOfItsOwn)
{
    AccessibleRun run;
    ASSERT_TRUE(run.listen());
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    const QString title = OnboardingTexts::welcomeTitle(QStringLiteral("Orrilo"));
    ASSERT_FALSE(run.windowWithKeyboard(title, false).isEmpty());
    ASSERT_TRUE(run.waitForEvent(focusOn(title))) << describeEvents(run.events).toStdString();
    const QList<QJsonObject> nodes = run.tree();
    QStringList named;
    for (const QJsonObject& node : nodes)
        if (node.value(QStringLiteral("name")).toString() == title
            || node.value(QStringLiteral("role")).toString() == QStringLiteral("dialog"))
            named << node.value(QStringLiteral("role")).toString();
    // The window, and the title of the step, which the keyboard is on.
    EXPECT_EQ(named, (QStringList{QStringLiteral("frame"), QStringLiteral("heading")}))
        << describe(nodes).toStdString();
    const qsizetype onHeading = indexOf(run.events, [&](const QJsonObject& event) {
        return focusOn(title)(event) && event.value(QStringLiteral("role")).toString() == QStringLiteral("heading");
    });
    EXPECT_GE(onHeading, 0);
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();

    // On to the last step, from the keyboard.
    for (const QString& step : {OnboardingTexts::permissionsTitle(QStringLiteral("Orrilo")),
                                QStringLiteral("Never lose a screenshot again"), QStringLiteral("Try it now")}) {
        ASSERT_TRUE(run.app.waitFor([&] { return run.display.keyboardFocus() == run.display.visibleWindow(title); }));
        ASSERT_TRUE(run.key(QStringLiteral("Return")));
        ASSERT_TRUE(run.waitForEvent(focusOn(step))) << step.toStdString();
    }
    run.events.clear();
    run.accessibility.events();
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"), Qt::darkGreen).isEmpty());
    ASSERT_TRUE(run.waitToHear(OnboardingTexts::screenshotDetected()));
    ASSERT_TRUE(run.waitForEvent([](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString()
                   == QStringLiteral("object:property-change:accessible-name")
               && event.value(QStringLiteral("name")).toString() == QStringLiteral("Start Using Orrilo");
    }));
    const qsizetype status = indexOf(run.events, announcing(OnboardingTexts::screenshotDetected()));
    const qsizetype button = indexOf(run.events, [](const QJsonObject& event) {
        return event.value(QStringLiteral("name")).toString() == QStringLiteral("Start Using Orrilo");
    });
    EXPECT_LE(std::abs(millisecondsBetween(run.events[button], run.events[status])), 500);
    // Nothing else of the window is read: no window, no focus, no other text (the island that
    // shows the screenshot is a window of its own).
    QStringList read;
    for (const QJsonObject& event : std::as_const(run.events)) {
        const QString type = event.value(QStringLiteral("type")).toString();
        if (event.value(QStringLiteral("name")).toString() == islandTitle)
            continue;
        if (type.startsWith(QStringLiteral("window:")) || type == QStringLiteral("focus:")
            || type == QStringLiteral("object:announcement"))
            read << type + QLatin1Char(' ') + event.value(QStringLiteral("name")).toString() + QLatin1Char(' ')
                        + event.value(QStringLiteral("data")).toString();
    }
    EXPECT_EQ(read.size(), 1) << read.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// The editor's keys that change what it shows only as a picture say what they did: R and O pick a
// tool, B shows and hides the background controls, Ctrl++ zooms in.
TEST(AccessibilityEndToEnd, TheEditorsToolAndZoomKeysSayWhatTheyDid)
{
    AccessibleRun run;
    run.suite.set(QStringLiteral("settings.islandDurationMode"), QStringLiteral("neverHide"));
    ASSERT_TRUE(run.startPastOnboarding()) << run.app.standardError().toStdString();
    ASSERT_FALSE(run.islandWithScreenshots({threeShots[0]}).isEmpty());
    ASSERT_TRUE(run.key(QStringLiteral("ctrl+e")));
    const QString editor = run.windowWithKeyboard(QStringLiteral("Edit ") + threeShots[0], false);
    ASSERT_FALSE(editor.isEmpty());
    ASSERT_TRUE(run.listen());
    // What each key says, at its start (the zoom depends on the window's size).
    const struct
    {
        const char* key;
        const char* said;
    } keys[] = {{"r", "Outline Rectangle tool"},
                {"o", "Circle tool"},
                {"b", "Background controls shown"},
                {"b", "Background controls hidden"},
                {"ctrl+plus", "Zoom "}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.key);
        run.events.clear();
        ASSERT_EQ(run.display.keyboardFocus(), editor);
        ASSERT_TRUE(run.key(QString::fromLatin1(key.key)));
        EXPECT_TRUE(run.waitForEvent([&](const QJsonObject& event) {
            return event.value(QStringLiteral("type")).toString() == QStringLiteral("object:announcement")
                   && event.value(QStringLiteral("data")).toString().startsWith(QString::fromLatin1(key.said));
        })) << announcements(run.events).join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}
