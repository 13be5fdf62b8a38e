/*
 * Exercises the screenshot editor manager from opening a file to closing its window. Each test
 * opens paths with `manager.open` and reaches the window through `controller(path)->window()`. The
 * tests cover one window per path and its size and placement on the screen. They also cover save
 * handlers that end with their receiver, the release hook running only after the window and its
 * state are deleted, and renames moving a window to its new path. Clean-up of stale temporaries
 * must be awaited with `waitForTemporaryCleanUp` after `open` before any file is checked.
 */
#include "EditorTestContext.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "UI/Editor/EditorWindowPlacement.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Editor/ScreenshotEditorWindow.h"
#include "UI/Editor/ScreenshotEditorWindowController.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorRootView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh context, a manager built on that context's services, and a 640x400
// Shot.png written into the context's screenshot folder.
class EditorWindows : public ::testing::Test
{
protected:
    // The manager is built from `context.services()`, so `context` must stay declared before
    // `manager`: members are constructed in declaration order, not initializer order.
    EditorWindows() : manager(context.services())
    {
        screenshot = writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(640, 400));
    }

    // Returns null when the manager has no controller for that exact path, so tests can assert
    // that a window exists before using it.
    ScreenshotEditorWindow* windowFor(const QString& path) const
    {
        ScreenshotEditorWindowController* controller = manager.controller(path);
        return controller ? controller->window() : nullptr;
    }

    // Declared first so that it is constructed before `manager` and destroyed after it.
    EditorTestContext context;
    ScreenshotEditorManager manager;
    QString screenshot;
};

// Sets only the window, window-text, base and text roles; every other role keeps the default
// palette's colour.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(36, 36, 38));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(28, 28, 30));
    palette.setColor(QPalette::Text, QColor(235, 235, 240));
    return palette;
}

// Sets the entry's own modification time (a link's, not its target's) that many minutes back.
QString agedBy(const QString& path, int minutes)
{
    // Index 0 is the access time and index 1 the modification time; both go back by minutes*60
    // seconds, so 11 minutes puts them 660 seconds before now. The path is returned so the call
    // can wrap `writeFile`.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = QDateTime::currentSecsSinceEpoch() - minutes * 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
    return path;
}

} // namespace

// Temporary files of a crop or undo killed mid-write, beside the screenshot, and of a download
// killed mid-write, in the Downloads folder, go when the editor next opens a file, once they are
// more than ten minutes old. Only what the editor names so, exactly, and this user's own regular
// files: another program's file that starts alike, a link, a folder and another user's file stay.
TEST_F(EditorWindows, OpeningAFileRemovesOnlyTheEditorsOwnOldTemporaries)
{
    // Each entry has a UUID of its own, so all of them lie in the folders together.
    int made = 0;
    // Each call bumps `made` and pads it to 12 digits in the last group, so the third call ends in
    // -000000000003 and no two rows share a name.
    const auto uuid = [&made] {
        return QStringLiteral("0D3E8C55-3A51-4C43-9E55-%1").arg(++made, 12, 10, QLatin1Char('0'));
    };
    enum class Kind { file, link, folder };
    // Each row gives a trace label, the entry's name, what kind of entry to make, its age, and
    // whether clean-up must remove it. The 11-minute and 9-minute rows straddle the ten-minute
    // limit.
    const struct
    {
        const char* name;
        QString entry;
        Kind kind;
        int minutesOld;
        bool removed;
    } cases[] = {
        {"own, stale", QStringLiteral(".orrilo-edit-%1.png").arg(uuid()), Kind::file, 11, true},
        {"own, stale, another extension", QStringLiteral(".orrilo-edit-%1.jpeg").arg(uuid()), Kind::file, 60, true},
        {"own, stale, of a target without extension", QStringLiteral(".orrilo-edit-%1.tmp").arg(uuid()), Kind::file, 60,
         true},
        {"own, stale, upper-case extension", QStringLiteral(".orrilo-edit-%1.PNG").arg(uuid()), Kind::file, 60, true},
        {"own, being written", QStringLiteral(".orrilo-edit-%1.png").arg(uuid()), Kind::file, 9, false},
        {"another letter case", QStringLiteral(".ORRILO-EDIT-notes.txt"), Kind::file, 60, false},
        {"mixed case", QStringLiteral(".Orrilo-Edit-x.png"), Kind::file, 60, false},
        {"mixed case with a UUID", QStringLiteral(".Orrilo-Edit-%1.png").arg(uuid()), Kind::file, 60, false},
        {"a document named alike", QStringLiteral(".orrilo-edit-thesis.docx"), Kind::file, 60, false},
        {"a lower-case UUID", QStringLiteral(".orrilo-edit-%1.png").arg(uuid().toLower()), Kind::file, 60, false},
        {"a UUID in braces", QStringLiteral(".orrilo-edit-{%1}.png").arg(uuid()), Kind::file, 60, false},
        {"a second extension", QStringLiteral(".orrilo-edit-%1.png.bak").arg(uuid()), Kind::file, 60, false},
        {"no extension", QStringLiteral(".orrilo-edit-%1").arg(uuid()), Kind::file, 60, false},
        {"something after the UUID", QStringLiteral(".orrilo-edit-%1-copy.png").arg(uuid()), Kind::file, 60, false},
        {"not hidden", QStringLiteral("orrilo-edit-%1.png").arg(uuid()), Kind::file, 60, false},
        {"a link", QStringLiteral(".orrilo-edit-%1.png").arg(uuid()), Kind::link, 60, false},
        {"a folder", QStringLiteral(".orrilo-edit-%1.png").arg(uuid()), Kind::folder, 60, false},
    };
    // The target lies outside both cleaned folders and is itself 60 minutes old. It must keep its
    // contents even though links pointing to it are aged too.
    const QString linkTarget =
        agedBy(writeFile(context.environment().path(QStringLiteral("target.png")), "theirs"), 60);
    // Every row is created in both folders and checked in both, so each folder is tested for every
    // case.
    const QStringList folders{context.screenshotFolder(), context.downloadsFolder()};
    for (const auto& row : cases) {
        for (const QString& folder : folders) {
            const QString path = folder + QLatin1Char('/') + row.entry;
            switch (row.kind) {
            case Kind::file:
                writeFile(path, "left");
                break;
            case Kind::link:
                // An ASSERT inside the loop ends the whole test at the first entry it fails to
                // create.
                ASSERT_TRUE(QFile::link(linkTarget, path));
                break;
            case Kind::folder:
                ASSERT_TRUE(QDir().mkpath(path));
                break;
            }
            // Aging comes after creation, because writing or linking stamps the entry with the
            // current time. For a link, this ages the link itself and not its target.
            agedBy(path, row.minutesOld);
        }
    }

    // Opening the file is what starts the clean-up. The wait makes sure it has finished before any
    // entry is checked.
    manager.open(screenshot, {});
    manager.waitForTemporaryCleanUp();
    for (const auto& row : cases) {
        for (const QString& folder : folders) {
            SCOPED_TRACE(std::string(row.name) + " in " + folder.toStdString());
            // An entry must be missing exactly when its row says it is removed, and present
            // otherwise.
            EXPECT_EQ(!FileEntry::exists(folder + QLatin1Char('/') + row.entry), row.removed);
        }
    }
    // The link target's contents are unchanged, and the opened screenshot itself is untouched.
    EXPECT_EQ(readFile(linkTarget), "theirs");
    EXPECT_TRUE(QFileInfo::exists(screenshot));
}

// Another user's file of that name, in a folder both may write to, is theirs.
TEST_F(EditorWindows, OpeningAFileLeavesAnotherUsersTemporaries)
{
    // Handing a file to another owner with lchown needs root, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    QStringList theirs;
    for (const QString& folder : {context.screenshotFolder(), context.downloadsFolder()}) {
        const QString path =
            writeFile(folder + QStringLiteral("/.orrilo-edit-0D3E8C55-3A51-4C43-9E55-2C2F0BDE3C91.png"), "theirs");
        // Gives the entry itself, not anything it might point to, to owner and group 65534, which
        // differ from the running root user.
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        theirs.append(agedBy(path, 60));
    }
    // An equally old file owned by this user, with a different UUID, shows that clean-up did run.
    // The kept files therefore stay because of their owner.
    const QString mine = agedBy(
        writeFile(context.screenshotFolder() + QStringLiteral("/.orrilo-edit-1D3E8C55-3A51-4C43-9E55-2C2F0BDE3C91.png"),
                  "mine"),
        60);
    manager.open(screenshot, {});
    manager.waitForTemporaryCleanUp();
    for (const QString& path : theirs) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(readFile(path), "theirs");
    }
    EXPECT_FALSE(FileEntry::exists(mine));
}

// A temporary in a folder the editor is not writing to stays, however old.
TEST_F(EditorWindows, OpeningAFileLeavesOtherFoldersTemporaries)
{
    // The file sits in an "other" folder of the environment, which is neither the screenshot
    // folder nor the downloads folder. At 60 minutes old it would otherwise count as stale.
    const QString elsewhere = agedBy(writeFile(context.environment().path(QStringLiteral(
                                                   "other/.orrilo-edit-0D3E8C55-3A51-4C43-9E55-2C2F0BDE3C91.png")),
                                               "left"),
                                     60);
    manager.open(screenshot, {});
    manager.waitForTemporaryCleanUp();
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
}

TEST_F(EditorWindows, OpeningAFileTwiceGivesOneWindowWithItsFirstSaveHandler)
{
    QStringList firstSaves, secondSaves;
    QObject receiver;
    // The handler appends each path the editor reports as saved.
    manager.open(screenshot, &receiver, [&](const QString& file) { firstSaves.append(file); });
    ScreenshotEditorWindow* window = windowFor(screenshot);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // The title is "Edit " followed by the file's name.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Shot.png"));
    // The first size where the screen has room for it (the test's screen is 800x600), inside the
    // screen with room for the decorations a window manager adds.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins decoration = EditorWindowPlacement::assumedDecoration;
    // The expected size is 1080x760, shrunk in each dimension to the available screen size minus
    // the decoration's left+right width and top+bottom height.
    EXPECT_EQ(window->size(), QSize(1080, 760).boundedTo(available.size()
                                                         - QSize(decoration.left() + decoration.right(),
                                                                 decoration.top() + decoration.bottom())));
    // Without a window manager the position is the decorations' top-left corner.
    EXPECT_TRUE(available.contains(QRect(window->pos(), window->size().grownBy(decoration))));
    // The minimum of 900x620 is bounded by the actual size, so it never exceeds a window that was
    // shrunk to fit.
    EXPECT_EQ(window->minimumSize(), QSize(900, 620).boundedTo(window->size()));
    // The state's host window number matches its window's number.
    EXPECT_EQ(window->state().hostWindowNumber(), window->windowNumber());

    EditorAnnotation kept;
    // A marker annotation shows whether the second open keeps the existing state or replaces it.
    window->state().setAnnotations({kept});
    // The second open, with a different handler, must reuse the window and its state. The new
    // handler is never called.
    manager.open(screenshot, &receiver, [&](const QString& file) { secondSaves.append(file); });
    EXPECT_EQ(manager.openFileURLs(), QStringList({screenshot}));
    EXPECT_EQ(windowFor(screenshot), window);
    EXPECT_EQ(window->state().annotations().size(), 1);

    window->state().setFilenameDraft(QStringLiteral("Renamed"));
    // Committing the rename moves the file to Renamed.png and reports it only to the first
    // handler.
    window->state().commitFileRename();
    const QString renamed = context.screenshotFolder() + QStringLiteral("/Renamed.png");
    EXPECT_EQ(firstSaves, QStringList({renamed}));
    EXPECT_TRUE(secondSaves.isEmpty());
    // The first line of a window's log comes from its opening.
    EXPECT_TRUE(context.loggedMessages().value(0).startsWith(QStringLiteral("editor opened for Shot.png | log=")));
}

// A save handler ends with the object it was given for: the editor outlives the island or the
// delegate that opened it, and its later saves reach nobody.
TEST_F(EditorWindows, ASaveHandlerEndsWithItsReceiver)
{
    QStringList saves;
    // The receiver is held in a `unique_ptr` so it can be destroyed partway through the test while
    // the editor stays open.
    auto receiver = std::make_unique<QObject>();
    manager.open(screenshot, receiver.get(), [&](const QString& file) { saves.append(file); });
    EditorState& state = windowFor(screenshot)->state();
    state.setFilenameDraft(QStringLiteral("First"));
    state.commitFileRename();
    const QString first = context.screenshotFolder() + QStringLiteral("/First.png");
    ASSERT_EQ(saves, QStringList({first}));

    // Once the receiver is gone, a rename still moves the file and the manager follows the new
    // path, but `saves` gains nothing.
    receiver.reset();
    state.setFilenameDraft(QStringLiteral("Second"));
    state.commitFileRename();
    EXPECT_TRUE(QFileInfo::exists(context.screenshotFolder() + QStringLiteral("/Second.png")));
    EXPECT_EQ(saves, QStringList({first}));
    EXPECT_EQ(manager.openFileURLs(), QStringList({context.screenshotFolder() + QStringLiteral("/Second.png")}));
}

TEST_F(EditorWindows, EachFileAndEachPathHasItsOwnWindow)
{
    // Three distinct paths are opened: a second file, and a link in another folder that points at
    // the screenshot. The link is not resolved to its target, so it gets its own window, titled
    // with the link's name.
    const QString other = writeTestPng(context.screenshotFolder() + QStringLiteral("/Other.png"), QSize(100, 80));
    const QString link = context.environment().path(QStringLiteral("Link.png"));
    ASSERT_TRUE(QFile::link(screenshot, link));
    manager.open(screenshot, {});
    manager.open(other, {});
    manager.open(link, {});
    EXPECT_EQ(manager.openFileURLs().size(), 3);
    // An annotation added in one window appears in neither other window, so each path has a state
    // of its own.
    windowFor(screenshot)->state().setAnnotations({EditorAnnotation()});
    EXPECT_TRUE(windowFor(other)->state().annotations().isEmpty());
    EXPECT_TRUE(windowFor(link)->state().annotations().isEmpty());
    EXPECT_EQ(windowFor(link)->windowTitle(), QStringLiteral("Edit Link.png"));
    EXPECT_NE(windowFor(link)->windowNumber(), windowFor(screenshot)->windowNumber());
}

TEST_F(EditorWindows, ClosingAWindowDropsItAndItsState)
{
    manager.open(screenshot, {});
    // `QPointer`s turn null when their objects are deleted, which lets the test see the controller
    // and state go after the close.
    QPointer<ScreenshotEditorWindowController> controller = manager.controller(screenshot);
    QPointer<EditorState> state = &controller->window()->state();
    state->setAnnotations({EditorAnnotation()});
    ASSERT_TRUE(controller->window()->close());
    // The path leaves `openFileURLs` as soon as the window closes. The controller's deletion is
    // awaited separately.
    EXPECT_TRUE(manager.openFileURLs().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isNull(); }));
    EXPECT_TRUE(state.isNull());

    // Reopening after the close starts from empty annotations and an empty undo stack.
    manager.open(screenshot, {});
    EXPECT_TRUE(windowFor(screenshot)->state().annotations().isEmpty());
    EXPECT_TRUE(windowFor(screenshot)->state().undoStack().isEmpty());
}

// What a closed editor held is handed back only once its window and state are really gone: a
// release that ran at the close itself would find the pictures still allocated.
TEST_F(EditorWindows, TheReleaseHookRunsOnceAClosedWindowAndItsStateAreGone)
{
    QPointer<ScreenshotEditorWindow> window;
    QPointer<EditorState> state;
    int releases = 0;
    bool goneAtRelease = false;
    // The hook counts its calls and records whether the window and state pointers were already
    // null when it ran. Both pointers are captured by reference and set after `open`.
    ScreenshotEditorManager releasing(context.services(), [&] {
        ++releases;
        goneAtRelease = window.isNull() && state.isNull();
    });
    releasing.open(screenshot, {});
    window = releasing.controller(screenshot)->window();
    state = &window->state();
    // Processing events after opening must not trigger a release; only a close does.
    QCoreApplication::processEvents();
    EXPECT_EQ(releases, 0);

    ASSERT_TRUE(window->close());
    // The release is awaited because it comes only after the window and state are deleted, not
    // inside `close`.
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases > 0; }));
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(goneAtRelease);

    // Each window released is one more release.
    releasing.open(screenshot, {});
    // The pointers are reassigned to the new window so `goneAtRelease` tests the second window,
    // not the first, already-null one.
    window = releasing.controller(screenshot)->window();
    state = &window->state();
    ASSERT_TRUE(window->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases > 1; }));
    EXPECT_EQ(releases, 2);
    EXPECT_TRUE(goneAtRelease);
}

TEST_F(EditorWindows, ARenameMovesTheWindowToTheNewPath)
{
    // Each emission carries the old path first and the new path second.
    QSignalSpy renames(&manager, &ScreenshotEditorManager::screenshotRenamed);
    manager.open(screenshot, {});
    ScreenshotEditorWindow* window = windowFor(screenshot);
    // Another window has the focus: the rename still retitles the editor's own window.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Elsewhere"));
    elsewhere.show();
    elsewhere.activateWindow();

    window->state().setFilenameDraft(QStringLiteral("Moved"));
    window->state().commitFileRename();
    const QString moved = context.screenshotFolder() + QStringLiteral("/Moved.png");
    EXPECT_EQ(manager.openFileURLs(), QStringList({moved}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Moved.png"));
    EXPECT_EQ(elsewhere.windowTitle(), QStringLiteral("Elsewhere"));
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(renames.first().at(0).toString(), screenshot);
    EXPECT_EQ(renames.first().at(1).toString(), moved);

    // Opening the new path finds the window that was moved there.
    manager.open(moved, {});
    EXPECT_EQ(windowFor(moved), window);
    // The old path is a new window on the old location.
    manager.open(screenshot, {});
    // The old path is no longer tracked, so opening it again creates a second window.
    EXPECT_EQ(manager.openFileURLs().size(), 2);
    EXPECT_NE(windowFor(screenshot), window);
}

TEST_F(EditorWindows, TheWindowShowsTheEditedImage)
{
    // The test image is a 1280x800 light page with a bar, two white panels and a tinted panel. It
    // is saved to disk so the editor loads it like any screenshot.
    const QString path = context.screenshotFolder() + QStringLiteral("/Tour.png");
    {
        QImage image(1280, 800, QImage::Format_RGB32);
        image.fill(QColor(246, 247, 249));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 1280, 52), QColor(232, 234, 238));
        painter.fillRect(QRect(60, 110, 520, 300), Qt::white);
        painter.fillRect(QRect(640, 110, 580, 620), Qt::white);
        painter.fillRect(QRect(60, 450, 520, 280), QColor(220, 232, 250));
        painter.end();
        saveImage(image, path);
    }
    manager.open(path, {});
    ScreenshotEditorWindow* window = windowFor(path);
    // At its first size, as on a screen with room for it.
    window->resize(1080, 760);
    EditorState& state = window->state();
    EditorAnnotation arrow;
    arrow.tool = EditorTool::arrow;
    // Annotation points are fractions of the image's width and height. This arrow runs from near
    // the bottom right, (0.78, 0.8), up towards the middle, (0.52, 0.42).
    arrow.start = QPointF(0.78, 0.8);
    arrow.end = QPointF(0.52, 0.42);
    arrow.color = QColor(255, 59, 48);
    arrow.lineWidth = 8;
    EditorAnnotation box;
    box.tool = EditorTool::rectangle;
    box.start = QPointF(0.04, 0.12);
    box.end = QPointF(0.47, 0.53);
    box.color = QColor(0, 122, 255);
    box.lineWidth = 6;
    state.setAnnotations({arrow, box});
    state.setBackgroundEnabled(true);
    // The short wait lets pending repaints run before the window is grabbed.
    QTest::qWait(50);

    const QImage light = window->grab().toImage();
    saveRender(light, QStringLiteral("editor-window-light"));
    EXPECT_EQ(light.size(), QSize(1080, 760));
    // The image is fitted into the window and drawn from the state: the arrow's red is in it.
    const EditorCanvasView* canvas = window->rootView()->canvas();
    // The canvas reports the image's rectangle in its own coordinates. Shifting it by the canvas's
    // offset inside the window gives coordinates in the grabbed image.
    const QRectF shown = canvas->canvasGeometry().imageRect.translated(canvas->mapTo(window, QPoint(0, 0)));
    // The fitted image must be more than 700 pixels wide in the 1080-wide window.
    EXPECT_GT(shown.width(), 700);
    bool red = false;
    // Every second pixel is sampled, and the scan stops at the first pixel within 12 of the
    // arrow's red.
    for (int x = int(shown.left()); x < int(shown.right()) && !red; x += 2)
        for (int y = int(shown.top()); y < int(shown.bottom()) && !red; y += 2)
            red = colorNear(light.pixelColor(x, y), QColor(255, 59, 48), 12);
    EXPECT_TRUE(red);

    // The dark render is saved for inspection only; nothing is asserted about it.
    window->setPalette(darkPalette());
    QTest::qWait(20);
    saveRender(window->grab().toImage(), QStringLiteral("editor-window-dark"));

    // A file of plain text with a .png name still opens a window, whose render is saved in both
    // palettes.
    const QString broken = writeFile(context.screenshotFolder() + QStringLiteral("/Broken.png"), "not an image");
    manager.open(broken, {});
    saveRender(windowFor(broken)->grab().toImage(), QStringLiteral("editor-window-unreadable-light"));
    windowFor(broken)->setPalette(darkPalette());
    saveRender(windowFor(broken)->grab().toImage(), QStringLiteral("editor-window-unreadable-dark"));
}
