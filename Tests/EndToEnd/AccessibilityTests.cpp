// The real bundle as a screen reader meets it: accessibility on, its tree read over AT-SPI with
// libatspi on an accessibility bus of the test's own, keys pressed on the display as a user does.
#include "AccessibilityBus.h"
#include "AppProcess.h"
#include "DBusDaemon.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "PrivateDisplay.h"
#include "UI/Onboarding/OnboardingTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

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

// Whether a screen reader was told of an element with that role and name by an event of that type.
bool told(const QList<QJsonObject>& events, const QString& type, const QString& role, const QString& name)
{
    return std::any_of(events.begin(), events.end(), [&](const QJsonObject& event) {
        return event.value(QStringLiteral("type")).toString() == type
               && event.value(QStringLiteral("detail")).toInt() == 1
               && event.value(QStringLiteral("role")).toString() == role
               && event.value(QStringLiteral("name")).toString() == name;
    });
}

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
    bool pointAt(QPoint point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }
    // The one visible window with that title, once it holds the keyboard (the pointer on it gives
    // it the keyboard where hovering does).
    QString windowWithKeyboard(const QString& title, bool hover)
    {
        QString window;
        if (!app.waitFor([&] {
                const QStringList windows = display.visibleWindows(title);
                window = windows.size() == 1 ? windows.first() : QString();
                return !window.isEmpty();
            }))
            return {};
        if (hover) {
            const std::optional<QRect> frame = display.frame(window);
            if (!frame || !pointAt(frame->center()))
                return {};
        }
        return app.waitFor([&] { return display.keyboardFocus() == window; }) ? window : QString();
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
    ASSERT_TRUE(run.accessibility.listen());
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
    EXPECT_TRUE(run.waitToBeTold(QStringLiteral("object:state-changed:showing"), QStringLiteral("notification"),
                                 QStringLiteral("Downloaded")))
        << run.app.standardError().toStdString();
    EXPECT_EQ(run.app.stop(SIGTERM), 0);
}

// The onboarding's last step reads out the first screenshot's arrival; the tray's popovers speak,
// and a screen reader's press opens the settings.
TEST(AccessibilityEndToEnd, TheOnboardingReadsOutTheFirstScreenshotAndTheTrayPopoversSpeak)
{
    AccessibleRun run;
    run.suite.set(QStringLiteral("onboarding.autoResumeStep"), QStringLiteral("firstScreenshot"));
    ASSERT_TRUE(run.start()) << run.app.standardError().toStdString();
    QList<QJsonObject> nodes = run.waitForTree([](const QList<QJsonObject>& nodes) {
        return has(nodes, QStringLiteral("notification"), OnboardingTexts::waitingForScreenshot());
    });
    ASSERT_TRUE(has(nodes, QStringLiteral("notification"), OnboardingTexts::waitingForScreenshot()))
        << describe(nodes).toStdString();
    EXPECT_EQ(AccessibilityBus::faults(nodes), QStringList()) << describe(nodes).toStdString();

    ASSERT_TRUE(run.accessibility.listen());
    ASSERT_FALSE(run.shoot(QStringLiteral("Screenshot 2026-12-14 at 10.00.00.png"), Qt::darkGreen).isEmpty());
    EXPECT_TRUE(run.waitToBeTold(QStringLiteral("object:state-changed:showing"), QStringLiteral("notification"),
                                 OnboardingTexts::screenshotDetected()));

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
