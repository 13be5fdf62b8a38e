/*
 * Integration tests of ScreenshotStore's file actions run in a LibraryFixture's folder: moving to
 * the Trash and undoing it, renaming, and copying to the clipboard. They also check how each
 * action leaves the selection, the pin file, the persisted state and the usage events. Each test
 * ingests images made by the fixture, calls the action and then checks both the store's lists and
 * the files on disk. Restores and renames never overwrite: when a name is taken, a numbered
 * variant is used. One test records the analytics requests on a local HTTP server, and one uses a
 * file name that is not valid UTF-8.
 */
#include "LibraryFixture.h"
#include "Models/PinnedRecord.h"
#include "OrriloPlatform/Desktop/Pasteboard.h"
#include "OrriloPlatform/Files/ExclusiveFile.h"
#include "OrriloPlatform/Files/FileEntry.h"
#include "OrriloPlatform/Files/PathEncoding.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "RecordingHttpServer.h"
#include "StandardErrorCapture.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

TEST(ScreenshotStoreFileActions, TrashAndUndoRestoreUnderFreeNames)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString shot = fixture.makeImage(QStringLiteral("Shot.png"));
    store.ingestScreenshot(shot, std::nullopt);
    // The id is kept to show that the restore makes a new item rather than reviving the old one.
    const QUuid trashedID = store.items().first().id;

    store.moveToTrash(store.items().first());
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(shot));
    ASSERT_EQ(store.recentlyDeleted().size(), 1);
    // The file lands in the files subfolder of a Trash under the fixture environment's data home.
    EXPECT_TRUE(store.recentlyDeleted().first().trashedURL.startsWith(fixture.environment.dataHome()
                                                                      + QStringLiteral("/Trash/files/")));

    // Something new took the old name, twice over.
    fixture.makeImage(QStringLiteral("Shot.png"));
    // With Shot.png and "Shot (Restored 1).png" both taken, the restore has to count on to 2.
    fixture.makeImage(QStringLiteral("Shot (Restored 1).png"));
    EXPECT_TRUE(store.undoLastDeletion());
    ASSERT_EQ(store.items().size(), 1);
    const ScreenshotItem restored = store.items().first();
    EXPECT_EQ(restored.fileURL, fixture.folder + QStringLiteral("/Shot (Restored 2).png"));
    EXPECT_NE(restored.id, trashedID);
    // The restored item becomes the selection, its deletion record is consumed, and with no
    // records left a further undo returns false.
    EXPECT_EQ(store.selectedItemID(), restored.id);
    EXPECT_TRUE(QFileInfo::exists(restored.fileURL));
    EXPECT_TRUE(store.recentlyDeleted().isEmpty());
    EXPECT_FALSE(store.undoLastDeletion());
}

TEST(ScreenshotStoreFileActions, RestoredNamesKeepTheTextOfTheName)
{
    // Text that looks like a placeholder is part of the name, never substituted.
    const struct
    {
        // A name holding %1, %2 or %3 would be altered if the restore built it with QString::arg;
        // each case expects the text kept and " (Restored 1)" put before the extension.
        QString name;
        QString restored;
    } cases[] = {
        {QStringLiteral("Shot %1.png"), QStringLiteral("Shot %1 (Restored 1).png")},
        {QStringLiteral("100%2 done.png"), QStringLiteral("100%2 done (Restored 1).png")},
        {QStringLiteral("%3%1%2.jpeg"), QStringLiteral("%3%1%2 (Restored 1).jpeg")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name.toStdString());
        LibraryFixture fixture;
        ScreenshotStore& store = fixture.makeStore();
        store.ingestScreenshot(fixture.makeImage(testCase.name), std::nullopt);
        store.moveToTrash(store.items().first());
        // Recreating the original name forces the numbered variant.
        fixture.makeImage(testCase.name);
        ASSERT_TRUE(store.undoLastDeletion());
        EXPECT_EQ(store.items().first().fileURL, fixture.folder + QLatin1Char('/') + testCase.restored);
        EXPECT_TRUE(QFileInfo::exists(store.items().first().fileURL));
    }
}

TEST(ScreenshotStoreFileActions, UndoSkipsRecordsWhoseFileLeftTheTrashAndKeepsThirty)
{
    LibraryFixture fixture;
    // The history setting is raised well above 31 so that what is left after the undos depends on
    // the undo list alone.
    fixture.settings.setMaxHistory(100);
    ScreenshotStore& store = fixture.makeStore();
    for (int i = 0; i < 31; ++i)
        store.ingestScreenshot(fixture.makeImage(QStringLiteral("shot-%1.png").arg(i)), std::nullopt);
    // items().first() is the newest, so shot-30 is trashed first and shot-0 last; the 31st trash
    // pushes the oldest record, shot-30's, off the list of 30.
    for (int i = 0; i < 31; ++i)
        store.moveToTrash(store.items().first());
    EXPECT_EQ(store.recentlyDeleted().size(), 30);

    // The newest deletion's file is gone from the Trash: that undo fails once, the next works.
    QFile::remove(store.recentlyDeleted().last().trashedURL);
    EXPECT_FALSE(store.undoLastDeletion());
    EXPECT_TRUE(store.undoLastDeletion());
    int restored = 1;
    while (store.undoLastDeletion())
        ++restored;
    // Thirty records minus the one whose file went leaves 29 restores: the first successful undo
    // plus 28 in the loop.
    EXPECT_EQ(restored, 29);
    EXPECT_EQ(store.items().size(), 29);
    // The oldest deletion fell off the undo list.
    EXPECT_FALSE(QFileInfo::exists(fixture.folder + QStringLiteral("/shot-30.png")));
}

TEST(ScreenshotStoreFileActions, TrashOfAVanishedFileLogsAndKeepsTheEntry)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString shot = fixture.makeImage(QStringLiteral("gone.png"));
    store.ingestScreenshot(shot, std::nullopt);
    // The file is removed behind the store's back, so the item still lists a path that no longer
    // exists.
    QFile::remove(shot);
    QSignalSpy trashed(&store, &ScreenshotStore::movedToTrash);
    store.moveSelectedToTrash();
    // No movedToTrash is emitted, the item stays, and no deletion record is made, so there is
    // nothing to undo.
    EXPECT_EQ(trashed.count(), 0);
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_TRUE(store.recentlyDeleted().isEmpty());
}

TEST(ScreenshotStoreFileActions, TrashAndUndoOfAPinnedScreenshotMoveItsPin)
{
    LibraryFixture fixture;
    const QString pinned = fixture.makeImage(QStringLiteral("pinned.png"));
    // The pin file is written before the store is made, so the store starts with this screenshot
    // pinned.
    writeFile(fixture.supportFolder + QStringLiteral("/pinned.json"), PinnedRecord::encodeList({{pinned, true}}));
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(pinned, std::nullopt);
    store.moveToTrash(store.items().first());
    EXPECT_TRUE(store.pinnedPaths().isEmpty());
    // Trashing drops the pin from memory and rewrites the pin file as an empty JSON array.
    EXPECT_EQ(readFile(store.pinnedFileURL()), "[]");
    // The old name is taken again, so the pin has to follow the file to "pinned (Restored 1).png".
    fixture.makeImage(QStringLiteral("pinned.png"));
    ASSERT_TRUE(store.undoLastDeletion());
    const QString restored = fixture.folder + QStringLiteral("/pinned (Restored 1).png");
    EXPECT_EQ(store.pinnedPaths(), (QSet<QString>{restored}));
    EXPECT_TRUE(store.items().first().isPinned);
    EXPECT_EQ(PinnedRecord::decodeList(readFile(store.pinnedFileURL()))->first().path, restored);
}

TEST(ScreenshotStoreFileActions, RenameSanitisesKeepsTheExtensionAndNeverOverwrites)
{
    const struct
    {
        // Each case renames "Screenshot 1.png" to the typed text; result is what rename returns
        // and name is the file name afterwards. Worked cases: "taken" finds taken.png and taken
        // 2.png present and goes to "taken 3.png"; "shot.png" keeps its dot, so ".png" is appended
        // again; "a/b:c" has its slash and colon turned to dashes; "Screenshot 1" is the current
        // name and succeeds unchanged; blank or dot-only text fails and leaves the name.
        QString typed;
        bool result;
        QString name;
    } cases[] = {
        {QStringLiteral("  My shot \n"), true, QStringLiteral("My shot.png")},
        {QStringLiteral("a/b:c"), true, QStringLiteral("a-b-c.png")},
        {QStringLiteral("shot.png"), true, QStringLiteral("shot.png.png")},
        {QStringLiteral("Screenshot 1"), true, QStringLiteral("Screenshot 1.png")},
        {QStringLiteral("taken"), true, QStringLiteral("taken 3.png")},
        {QStringLiteral("50%1 %2"), true, QStringLiteral("50%1 %2.png")},
        {QStringLiteral("   "), false, QStringLiteral("Screenshot 1.png")},
        // Control characters become one space; leading dots go, so the file never hides.
        {QStringLiteral("cut\0short"), true, QStringLiteral("cut short.png")},
        {QStringLiteral("tab\there"), true, QStringLiteral("tab here.png")},
        {QStringLiteral("line1\nline2"), true, QStringLiteral("line1 line2.png")},
        {QStringLiteral("bell\a\x1b[0m"), true, QStringLiteral("bell [0m.png")},
        {QStringLiteral("..hidden"), true, QStringLiteral("hidden.png")},
        {QStringLiteral("."), false, QStringLiteral("Screenshot 1.png")},
        {QStringLiteral(".."), false, QStringLiteral("Screenshot 1.png")},
        {QStringLiteral("\x07"), false, QStringLiteral("Screenshot 1.png")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.typed.toStdString());
        LibraryFixture fixture;
        // taken.png is green, so a later look at its first pixel shows whether a rename wrote over
        // it.
        const QString taken = fixture.makeImage(QStringLiteral("taken.png"), QSize(10, 10), Qt::green);
        fixture.makeImage(QStringLiteral("taken 2.png"), QSize(10, 10), Qt::green);
        ScreenshotStore& store = fixture.makeStore();
        store.ingestScreenshot(fixture.makeImage(QStringLiteral("Screenshot 1.png")), std::nullopt);
        const ScreenshotItem before = store.items().first();
        EXPECT_EQ(store.rename(before, testCase.typed), testCase.result);
        const ScreenshotItem after = store.items().first();
        EXPECT_EQ(QFileInfo(after.fileURL).fileName(), testCase.name);
        EXPECT_TRUE(QFileInfo::exists(after.fileURL));
        // A rename keeps the item's id, creation time and selection; only the path changes.
        EXPECT_EQ(after.id, before.id);
        EXPECT_EQ(after.createdAt, before.createdAt);
        EXPECT_EQ(store.selectedItemID(), before.id);
        // The file that held the wanted name is untouched.
        EXPECT_EQ(QImage(taken).pixelColor(0, 0), QColor(Qt::green));
    }
}

// The watcher hears where a rename puts the file before the file is there.
TEST(ScreenshotStoreFileActions, ARenameAnnouncesItsTargetBeforeTheMove)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(fixture.makeImage(QStringLiteral("Screenshot 1.png")), std::nullopt);
    QStringList announced;
    QList<bool> presentWhenAnnounced;
    // Records each announced target and whether a file already sat there when the signal fired.
    QObject::connect(&store, &ScreenshotStore::fileWillMove, [&](const QString& target) {
        announced.append(target);
        presentWhenAnnounced.append(QFileInfo::exists(target));
    });
    ASSERT_TRUE(store.rename(store.items().first(), QStringLiteral("Screenshot 2")));
    EXPECT_EQ(announced, QStringList({fixture.folder + QStringLiteral("/Screenshot 2.png")}));
    // false shows the signal came before the file was moved into place.
    EXPECT_EQ(presentWhenAnnounced, QList<bool>({false}));
    // A name that changes nothing moves nothing and announces nothing.
    ASSERT_TRUE(store.rename(store.items().first(), QStringLiteral("Screenshot 2")));
    EXPECT_EQ(announced.size(), 1);
}

TEST(ScreenshotStoreFileActions, RenameOfAPinnedScreenshotMovesItsPin)
{
    LibraryFixture fixture;
    const QString pinned = fixture.makeImage(QStringLiteral("pinned.png"));
    writeFile(fixture.supportFolder + QStringLiteral("/pinned.json"), PinnedRecord::encodeList({{pinned, true}}));
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(pinned, std::nullopt);
    ASSERT_TRUE(store.rename(store.items().first(), QStringLiteral("kept")));
    const QString renamed = fixture.folder + QStringLiteral("/kept.png");
    EXPECT_EQ(store.pinnedPaths(), (QSet<QString>{renamed}));
    EXPECT_EQ(PinnedRecord::decodeList(readFile(store.pinnedFileURL()))->first().path, renamed);
}

TEST(ScreenshotStoreFileActions, CopyPutsTheImageAndTheFilesOnTheClipboard)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    // a is 12 by 8 so its size can be recognised after the round trip through the clipboard.
    const QString a = fixture.makeImage(QStringLiteral("a.png"), QSize(12, 8), Qt::blue);
    const QString b = fixture.makeImage(QStringLiteral("b.png"));
    {
        // Stored without compression, as another program may write it: no encoding of the picture
        // gives these bytes again.
        QImageWriter stored(a, "png");
        stored.setQuality(100);
        ASSERT_TRUE(stored.write(QImage(a)));
    }
    store.ingestScreenshot(a, std::nullopt);
    store.ingestScreenshot(b, std::nullopt);

    // The picture is the file's own bytes, checked off the GUI thread.
    store.select(store.items().last(), Qt::NoModifier);
    store.copySelection();
    // The picture is prepared off the GUI thread, so the test waits for it before reading the
    // clipboard.
    Pasteboard::waitForPictures();
    const QMimeData* single = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->data(QStringLiteral("image/png")), readFile(a));
    EXPECT_EQ(QImage::fromData(single->data(QStringLiteral("image/png"))).size(), QSize(12, 8));
    EXPECT_EQ(single->urls(), (QList<QUrl>{QUrl::fromLocalFile(a)}));

    // Ctrl-click adds b; with two items selected only the file URLs go on the clipboard, newest
    // first.
    store.select(store.items().first(), Qt::ControlModifier);
    store.copySelection();
    Pasteboard::waitForPictures();
    const QMimeData* several = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(several->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(several->urls(), (QList<QUrl>{QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)}));

    // A file that no longer reads as an image goes on the clipboard as a file only.
    writeFile(b, "no longer an image");
    store.select(store.items().first(), Qt::NoModifier);
    store.copySelection();
    Pasteboard::waitForPictures();
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), (QList<QUrl>{QUrl::fromLocalFile(b)}));
}

TEST(ScreenshotStoreFileActions, TrashRepairsTheSelectionWhenTheAnchorLeaves)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    // Ingesting C, B, A in that order leaves A first in items(), as the newest.
    for (const char* name : {"C", "B", "A"})
        store.ingestScreenshot(fixture.makeImage(QLatin1String(name) + QStringLiteral(".png")), std::nullopt);
    // Shift-click on C extends from A, selected by its ingest, giving A, B and C with A as anchor.
    store.select(store.items().last(), Qt::ShiftModifier);
    // Trashing A removes the anchor; the repair keeps B and C and moves the anchor onto the
    // primary C.
    store.moveToTrash(store.items().first());
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("B.png"), QStringLiteral("C.png")}));
    EXPECT_EQ(store.selectedItemIDs().size(), 2);
    EXPECT_EQ(store.selectedItemID(), store.items().last().id);
    EXPECT_EQ(store.selectionAnchorID(), store.items().last().id);
    // The repair reaches the diagnostics' persisted state too, which holds the primary's path.
    EXPECT_EQ(fixture.diagnostics.loadPersistedState()->selectedScreenshotPath, store.items().last().fileURL);
}

TEST(ScreenshotStoreFileActions, UsageEventsOfTheFileActionsReachTheBackend)
{
    RecordingHttpServer backend;
    // The tracker posts to the recording server's base URL, so every event can be read back as a
    // request.
    AnalyticsTracker tracker({QUrl(backend.baseURL()), std::nullopt}, AppVersion::current(),
                             [] { return QStringLiteral("library-tests"); });
    LibraryFixture fixture;
    // The fixture's store is replaced so that this store reports through the tracker above.
    fixture.store =
        std::make_unique<ScreenshotStore>(fixture.settings, fixture.diagnostics, tracker, fixture.supportFolder);
    ScreenshotStore& store = *fixture.store;
    const QString shot = fixture.makeImage(QStringLiteral("Shot.png"));
    // Capture starts before the actions so each "Tracked event: " line lands in it.
    StandardErrorCapture log;
    store.ingestScreenshot(shot, std::nullopt);
    ASSERT_TRUE(store.rename(store.items().first(), QStringLiteral("Renamed")));
    store.moveSelectedToTrash();
    ASSERT_TRUE(store.undoLastDeletion());
    // Copy and share report nothing. The tracker logs each event as it is reported, so the log
    // shows every event there will be once these calls have returned.
    store.copySelection();
    store.shareSelection();
    // Three events are expected: rename, deletion and restore; copy and share add none.
    EXPECT_EQ(log.text().count("Tracked event: "), 3) << log.text().toStdString();
    // Requests arrive asynchronously, so the test waits for three before reading them.
    ASSERT_TRUE(backend.waitForRequests(3));

    QMap<QString, QJsonObject> metadataByEvent;
    for (const RecordingHttpServer::Request& request : backend.requests()) {
        EXPECT_EQ(request.path, "/api/app/event");
        const QJsonObject payload = QJsonDocument::fromJson(request.body).object();
        // Metadata is keyed by event name so each expectation below can look its event up.
        metadataByEvent.insert(payload.value(QStringLiteral("event")).toString(),
                               payload.value(QStringLiteral("metadata")).toObject());
    }
    EXPECT_EQ(backend.requests().size(), 3);
    const QString renamed = fixture.folder + QStringLiteral("/Renamed.png");
    EXPECT_EQ(metadataByEvent.value(QStringLiteral("screenshot_renamed")),
              (QJsonObject{{QStringLiteral("from"), QStringLiteral("Shot.png")},
                           {QStringLiteral("to"), QStringLiteral("Renamed.png")}}));
    // Deletion and restore report the full path, which by then is the renamed one, while the
    // rename reports bare file names.
    EXPECT_EQ(metadataByEvent.value(QStringLiteral("screenshot_deleted")),
              (QJsonObject{{QStringLiteral("path"), renamed}}));
    EXPECT_EQ(metadataByEvent.value(QStringLiteral("screenshot_restored")),
              (QJsonObject{{QStringLiteral("path"), renamed}}));
}

// After a move to the Trash the item that the island shows (the first) is the selected one, so that
// the keys act on the item shown and selected; the items that went are told once per call.
TEST(ScreenshotStoreFileActions, TrashLeavesTheFirstItemSelectedAndTellsWhatWent)
{
    const struct
    {
        // Each case names the files to select, the first by a plain click and the rest by
        // Ctrl-click, and the files expected to remain.
        const char* name;
        QStringList selected;
        QStringList left;
    } cases[] = {
        {"the middle one", {QStringLiteral("B.png")}, {QStringLiteral("A.png"), QStringLiteral("C.png")}},
        {"the first one", {QStringLiteral("A.png")}, {QStringLiteral("B.png"), QStringLiteral("C.png")}},
        {"two of them", {QStringLiteral("A.png"), QStringLiteral("B.png")}, {QStringLiteral("C.png")}},
        {"all of them", {QStringLiteral("A.png"), QStringLiteral("B.png"), QStringLiteral("C.png")}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LibraryFixture fixture;
        ScreenshotStore& store = fixture.makeStore();
        for (const char* name : {"C", "B", "A"})
            store.ingestScreenshot(fixture.makeImage(QLatin1String(name) + QStringLiteral(".png")), std::nullopt);
        // A click on the first, Ctrl+click on the others.
        for (const QString& name : testCase.selected)
            for (const ScreenshotItem& item : store.items())
                if (QFileInfo(item.fileURL).fileName() == name)
                    store.select(item, name == testCase.selected.first() ? Qt::NoModifier : Qt::ControlModifier);
        QStringList selected;
        for (const ScreenshotItem& item : store.selectedItems())
            selected << QFileInfo(item.fileURL).fileName();
        // The selection is checked before trashing, so a failure here points at selecting rather
        // than at the Trash.
        ASSERT_EQ(selected, testCase.selected);

        QSignalSpy trashed(&store, &ScreenshotStore::movedToTrash);
        store.moveSelectedToTrash();
        EXPECT_EQ(fixture.paths(), testCase.left);
        // One call trashes all selected items and emits a single movedToTrash carrying the whole
        // list in selection order.
        ASSERT_EQ(trashed.count(), 1);
        QStringList told;
        // The signal's first argument holds the QList<ScreenshotItem> inside a QVariant.
        for (const ScreenshotItem& item : trashed.first().first().value<QList<ScreenshotItem>>())
            told << QFileInfo(item.fileURL).fileName();
        EXPECT_EQ(told, testCase.selected);
        // Trashing everything leaves no primary and an empty set.
        if (store.items().isEmpty()) {
            EXPECT_FALSE(store.selectedItemID());
            EXPECT_TRUE(store.selectedItemIDs().isEmpty());
            continue;
        }
        // Otherwise the first remaining item becomes the only selection, the primary and the
        // anchor; trashing B from A, B, C leaves A alone selected.
        const QUuid first = store.items().first().id;
        EXPECT_EQ(store.selectedItemID(), first);
        EXPECT_EQ(store.selectedItemIDs(), QSet<QUuid>{first});
        EXPECT_EQ(store.selectionAnchorID(), first);
        EXPECT_EQ(fixture.diagnostics.loadPersistedState()->selectedScreenshotPath, store.items().first().fileURL);
    }
}

// A screenshot whose name is no UTF-8 gets its thumbnail, goes to the Trash and comes back under
// its own bytes, and can be renamed.
TEST(ScreenshotStoreFileActions, AScreenshotNamedInLatin1IsShownTrashedRestoredAndRenamed)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    // The 0xE9 byte is é in Latin-1 and is not valid UTF-8, so this path exists only as raw bytes.
    const QByteArray bytes = QFile::encodeName(fixture.folder) + "/caf\xe9 latin1.png";
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // PathEncoding::decode turns the raw bytes into the QString the store works with; encode is
    // expected to give the same bytes back.
    const QString shot = PathEncoding::decode(bytes);
    // The file is created exclusively with mode 0644 and cached durability.
    ASSERT_TRUE(ExclusiveFile::create(shot, png, 0644, FileDurability::cached));
    ASSERT_TRUE(store.ingestScreenshot(shot, std::nullopt));
    // Thumbnails render in the background, so the test waits up to ten seconds for this one to
    // exist.
    store.waitForThumbnailRendering();
    const QUuid id = store.items().first().id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.thumbnails().thumbnail(id).has_value(); }, 10000));
    // The pixel matches the fill colour, showing the image really was read through the Latin-1
    // name.
    EXPECT_EQ(store.thumbnails().thumbnail(id)->pixelColor(140, 110), QColor(Qt::darkGreen));

    store.moveSelectedToTrash();
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(FileEntry::exists(shot));
    ASSERT_TRUE(store.undoLastDeletion());
    ASSERT_EQ(store.items().size(), 1);
    // The restored path encodes back to the original bytes, so the name was not altered on its way
    // through the Trash.
    EXPECT_EQ(PathEncoding::encode(store.items().first().fileURL), bytes);
    // Reading up to one byte more than png holds makes any extra trailing bytes show up as a
    // mismatch.
    EXPECT_EQ(RegularFile::read(shot, png.size() + 1).contents, png);

    // Renaming to a UTF-8 name moves the file off the Latin-1 one, which then no longer exists.
    ASSERT_TRUE(store.rename(store.items().first(), QStringLiteral("café")));
    const QString renamed = fixture.folder + QStringLiteral("/café.png");
    EXPECT_EQ(store.items().first().fileURL, renamed);
    EXPECT_FALSE(FileEntry::exists(shot));
    EXPECT_EQ(readFile(renamed), png);
}
