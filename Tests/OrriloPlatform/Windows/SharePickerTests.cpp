/*
 * Tests a picker that offers share targets for a list of files and runs the one chosen. Each test
 * builds a TestEnvironment for its files and PATH, constructs a SharePicker on the paths, then
 * either picks targets() by title and calls perform(), or shows the picker's menu over a widget.
 * Results are observed through a fake xdg-email script, a UrlRecorder, the clipboard or the
 * visible QMenu. menuPosition is checked on its own as a function of anchor, menu size, screen and
 * preferred edge.
 */
#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Windows/SharePicker.h"
#include "TestEnvironment.h"
#include "UrlRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reduces targets to their titles in order, so a whole list of offered targets compares in one
// EXPECT_EQ.
QStringList titles(const QList<SharePicker::Target>& targets)
{
    QStringList list;
    for (const SharePicker::Target& target : targets)
        list.append(target.title);
    return list;
}

// Finds a target by title; with no match it returns a default-constructed Target.
SharePicker::Target target(const QList<SharePicker::Target>& targets, const QString& title)
{
    for (const SharePicker::Target& candidate : targets) {
        if (candidate.title == title)
            return candidate;
    }
    return {};
}

QString writePng(const QString& path)
{
    // A small filled image is enough to make a valid PNG; the path is returned so calls can sit
    // inside a list initializer.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(path, "PNG");
    return path;
}

// A stand-in for xdg-email that writes its arguments, one a line, to `argumentsFile`.
QString installFakeMailer(const TestEnvironment& environment, const QString& argumentsFile)
{
    const QString bin = environment.path(QStringLiteral("bin"));
    // The script writes to a .part file and then renames it, so the test's wait for the arguments
    // file never sees a half-written list.
    const QString script =
        writeFile(bin + QStringLiteral("/xdg-email"),
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argumentsFile.toUtf8()
                      + ".part'\nmv '" + argumentsFile.toUtf8() + ".part' '" + argumentsFile.toUtf8() + "'\n");
    // Without the owner execute bit the script could not be run when found on PATH.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bin;
}

QMenu* visibleMenu()
{
    // Returns the first visible top-level QMenu; the test has no other handle to the menu that
    // show() opens.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

} // namespace

TEST(SharePicker, OffersEmailOnlyWhereXdgEmailIsInstalled)
{
    TestEnvironment environment;
    const QString arguments = environment.path(QStringLiteral("mailer-arguments"));
    // The fake mailer's directory comes first on PATH, so xdg-email resolves to the script.
    environment.set("PATH", installFakeMailer(environment, arguments) + QStringLiteral(":/usr/bin:/bin"));
    const QStringList files{writePng(environment.path(QStringLiteral("a b.png"))),
                            writePng(environment.path(QStringLiteral("c.png")))};
    const SharePicker picker(files);
    EXPECT_EQ(titles(picker.targets()),
              (QStringList{QStringLiteral("Open"), QStringLiteral("Email"), QStringLiteral("Copy")}));

    // The arguments file is polled for up to 10 s rather than read at once.
    target(picker.targets(), QStringLiteral("Email")).perform(files);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(arguments); }, 10000));
    // Each file gets its own --attach pair, and the path with a space stays a single argument.
    EXPECT_EQ(readFile(arguments), ("--attach\n" + files.at(0) + "\n--attach\n" + files.at(1) + "\n").toUtf8());

    // With PATH naming a directory that has no xdg-email, the same picker drops Email, so the
    // targets are worked out on each targets() call rather than at construction.
    environment.set("PATH", environment.path(QStringLiteral("empty")));
    EXPECT_EQ(titles(picker.targets()), (QStringList{QStringLiteral("Open"), QStringLiteral("Copy")}));
}

TEST(SharePicker, OpenAndCopyTargets)
{
    TestEnvironment environment;
    const QString image = writePng(environment.path(QStringLiteral("shot.png")));
    // A .png name over text content checks that Copy judges by content rather than by extension.
    const QString text = writeFile(environment.path(QStringLiteral("notes.png")), "not an image");
    const SharePicker picker({image, text});

    UrlRecorder opener;
    target(picker.targets(), QStringLiteral("Open")).perform({image, text});
    EXPECT_EQ(opener.urls, (QList<QUrl>{QUrl::fromLocalFile(image), QUrl::fromLocalFile(text)}));

    // Copy: as the island's copy, the picture once checked off the GUI thread.
    const auto copy = [&](const QStringList& paths) {
        target(picker.targets(), QStringLiteral("Copy")).perform(paths);
        Pasteboard::waitForPictures();
        return QGuiApplication::clipboard()->mimeData();
    };
    const QMimeData* data = copy({image});
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("image/png")), readFile(image));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(image)});

    data = copy({text});
    EXPECT_FALSE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(text)});

    // With more than one file, even when one of them is a picture, only the URLs are copied.
    data = copy({image, text});
    EXPECT_FALSE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(image), QUrl::fromLocalFile(text)}));
}

TEST(SharePicker, ShowReturnsWithTheMenuOpenAtTheRectangle)
{
    TestEnvironment environment;
    environment.set("PATH", environment.path(QStringLiteral("empty")));
    const QString image = writePng(environment.path(QStringLiteral("shot.png")));
    QWidget view;
    view.setGeometry(100, 100, 400, 300);
    view.show();

    // The picker is a temporary destroyed at the end of this statement while its menu stays open.
    SharePicker({image}).show(&view, QRect(50, 40, 1, 1), Qt::BottomEdge);
    QPointer<QMenu> menu = visibleMenu();
    ASSERT_FALSE(menu.isNull());
    QStringList actions;
    for (QAction* action : menu->actions())
        actions.append(action->text());
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Open"), QStringLiteral("Copy")}));
    // The menu opens just below the 1x1 rectangle: y 40 plus height 1 gives 41, mapped to global
    // coordinates.
    EXPECT_EQ(menu->geometry().topLeft(), view.mapToGlobal(QPoint(50, 41)));

    // The menu's actions work after show() has returned and the picker is gone.
    Pasteboard::clearContents();
    // The last action is Copy, per the action list checked above.
    menu->actions().last()->trigger();
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(image)});

    menu->close();
    // Delivering deferred deletes shows that closing the menu deletes it, after which the QPointer
    // reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST(SharePicker, MenuGoesOnThePreferredSideWhereThereIsRoom)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize menu(200, 100);
    const struct
    {
        const char* name;
        QRect anchor;
        Qt::Edge edge;
        QPoint expected;
    } cases[] = {
        {"below", QRect(300, 300, 1, 1), Qt::BottomEdge, QPoint(300, 301)},
        {"below, no room: above", QRect(300, 750, 1, 1), Qt::BottomEdge, QPoint(300, 650)},
        {"above", QRect(300, 300, 10, 10), Qt::TopEdge, QPoint(300, 200)},
        {"above, no room: below", QRect(300, 50, 10, 10), Qt::TopEdge, QPoint(300, 60)},
        {"right", QRect(300, 300, 10, 10), Qt::RightEdge, QPoint(310, 300)},
        {"right, no room: left", QRect(900, 300, 10, 10), Qt::RightEdge, QPoint(700, 300)},
        {"left, no room: right", QRect(100, 300, 10, 10), Qt::LeftEdge, QPoint(110, 300)},
        {"below at the right border: kept on screen", QRect(950, 300, 1, 1), Qt::BottomEdge, QPoint(800, 301)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // For "below, no room: above", the anchor's bottom at 751 plus 100 would pass 800, so the
        // menu goes above at 750 - 100 = 650; at the right border, x 950 + 200 would pass 1000, so
        // x is pulled back to 800.
        EXPECT_EQ(SharePicker::menuPosition(testCase.anchor, menu, screen, testCase.edge), testCase.expected);
    }
}
