/*
 * Tests of ScreenshotStore built through LibraryFixture, which makes images in a shared folder,
 * keeps the pinned list as pinned.json in a support folder, and reports the library's order as
 * file names through paths(). Each test drives a store by ingesting, selecting, sweeping, renaming
 * or asking for thumbnails, then checks the items, the selection, the emitted signals or the bytes
 * on disk. Pinned-list saves and thumbnail results arrive later, through the event queue. So tests
 * flush posted MetaCall events and call waitForPinnedSaves or waitForThumbnailRendering before
 * they read what was written or rendered. Calling makeStore again on the same fixture starts a
 * fresh store that reads whatever the earlier one saved.
 */
#include "HostileFiles.h"
#include "LibraryFixture.h"
#include "Models/PinnedRecord.h"
#include "OrriloPlatform/Runtime/ThreadPriority.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Encodes every path as a pinned record through PinnedRecord::encodeList, keeping the given order.
// Tests use it both to seed pinned.json and as the expected saved bytes, so those checks hold only
// while the store writes this same encoding.
QByteArray pinnedJson(const QStringList& paths)
{
    QList<PinnedRecord> records;
    for (const QString& path : paths)
        records.append({path, true});
    return PinnedRecord::encodeList(records);
}

} // namespace

// The library's order follows the order in which the fixture made the files, not the order of
// ingest: newer.PNG is ingested first yet still lists first. Each ingest selects the item it adds,
// and an upper-case extension is accepted.
TEST(ScreenshotStore, IngestAddsNewestFirstSelectsAndReplacesTheSameFile)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString older = fixture.makeImage(QStringLiteral("older.png"));
    const QString newer = fixture.makeImage(QStringLiteral("newer.PNG"));
    EXPECT_TRUE(store.ingestScreenshot(newer, 77u));
    EXPECT_TRUE(store.ingestScreenshot(older, std::nullopt));
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("newer.PNG"), QStringLiteral("older.png")}));
    EXPECT_EQ(store.selectedItem()->fileURL, older);
    // Only the first ingest of newer carried a display id (77), and it stays on that item.
    EXPECT_EQ(store.items().first().sourceDisplayID, 77u);
    EXPECT_EQ(store.items().first().fileSize, QFileInfo(newer).size());

    const QUuid firstID = store.items().first().id;
    // Ingesting a path the library already holds replaces its item under a fresh id instead of
    // adding a second one. The selection moves to it and holds that one item only.
    EXPECT_TRUE(store.ingestScreenshot(newer, std::nullopt));
    EXPECT_EQ(store.items().size(), 2);
    EXPECT_NE(store.items().first().id, firstID);
    EXPECT_EQ(store.selectedItem()->fileURL, newer);
    EXPECT_EQ(store.selectedItemIDs().size(), 1);

    // A missing file, and a .tif holding one byte, are both refused without touching the two
    // items.
    EXPECT_FALSE(store.ingestScreenshot(fixture.folder + QStringLiteral("/missing.png"), std::nullopt));
    writeFile(fixture.folder + QStringLiteral("/picture.tif"), "x");
    EXPECT_FALSE(store.ingestScreenshot(fixture.folder + QStringLiteral("/picture.tif"), std::nullopt));
    EXPECT_EQ(store.items().size(), 2);
}

TEST(ScreenshotStore, ThumbnailsAreRenderedOffTheGuiThreadAndStoredByID)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString wide = fixture.makeImage(QStringLiteral("wide.png"), QSize(560, 110), Qt::blue);
    writeFile(fixture.folder + QStringLiteral("/broken.png"), "not an image");
    store.ingestScreenshot(wide, std::nullopt);
    store.ingestScreenshot(fixture.folder + QStringLiteral("/broken.png"), std::nullopt);
    // The selection (the broken file) is decoded by itself; the other as soon as it is shown.
    const QUuid wideID = store.items().last().id;
    const QUuid brokenID = store.items().first().id;
    // The broken file was ingested last, so it leads the newest-first list and is the selection;
    // only the wide picture is asked for here.
    store.thumbnails().setWanted({wideID}, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.thumbnails().thumbnail(wideID).has_value(); }));
    const QImage thumbnail = *store.thumbnails().thumbnail(wideID);
    // The thumbnail is always a 280 x 220 canvas. The 55-pixel band of the wide picture starts at
    // (220 - 55) / 2 = 82.5, so row 10 lies above it and row 110 inside it.
    EXPECT_EQ(thumbnail.size(), QSize(280, 220));
    // 560 x 110 scaled by 0.5 to 280 x 55, centred: transparent above and below, blue inside.
    EXPECT_EQ(qAlpha(thumbnail.pixel(140, 10)), 0);
    EXPECT_EQ(QColor(thumbnail.pixel(140, 110)).blue(), 255);
    // Once every rendering is done, its result waits in the event queue: deliver them all.
    store.waitForThumbnailRendering();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // A file that fails to decode leaves no thumbnail, and its state goes back to none rather than
    // staying pending.
    EXPECT_FALSE(store.thumbnails().thumbnail(brokenID).has_value());
    EXPECT_EQ(store.thumbnails().state(brokenID), ThumbnailCache::State::none);
}

TEST(ScreenshotStore, HistoryLimitKeepsPinnedItemsAndTheNewestUnpinned)
{
    LibraryFixture fixture;
    // The limit is set before the store exists, so it applies from the first ingest.
    fixture.settings.setMaxHistory(3);
    const QString oldest = fixture.makeImage(QStringLiteral("oldest.png"));
    const QString pinnedA = fixture.makeImage(QStringLiteral("pinned-a.png"));
    const QString a = fixture.makeImage(QStringLiteral("a.png"));
    const QString b = fixture.makeImage(QStringLiteral("b.png"));
    const QString c = fixture.makeImage(QStringLiteral("c.png"));
    ScreenshotStore& store = fixture.makeStore();
    for (const QString& path : {a, b, c})
        store.ingestScreenshot(path, std::nullopt);
    // An older file than all entries still stays, the oldest of the current order goes.
    store.ingestScreenshot(oldest, std::nullopt);
    // Four items against a limit of 3: a.png is dropped even though oldest.png is older, so the
    // item just ingested survives the prune.
    EXPECT_EQ(fixture.paths(),
              (QStringList{QStringLiteral("c.png"), QStringLiteral("b.png"), QStringLiteral("oldest.png")}));
    EXPECT_EQ(store.selectedItem()->fileURL, oldest);

    // Lowering the limit drops at once; raising it brings nothing back.
    fixture.settings.setMaxHistory(0);
    // A limit of 0 still leaves one item, c.png, at the head of the order.
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("c.png")}));
    fixture.settings.setMaxHistory(10);
    EXPECT_EQ(store.items().size(), 1);

    // With pins filling the limit, an unpinned newcomer leaves at once and nothing stays selected.
    writeFile(fixture.supportFolder + QStringLiteral("/pinned.json"), pinnedJson({pinnedA, a}));
    fixture.settings.setMaxHistory(1);
    ScreenshotStore& pinnedStore = fixture.makeStore();
    pinnedStore.ingestScreenshot(pinnedA, std::nullopt);
    pinnedStore.ingestScreenshot(a, std::nullopt);
    // The two pins already exceed the limit of 1, so the unpinned b is pruned by its own ingest,
    // and the selection it would have taken is left empty.
    pinnedStore.ingestScreenshot(b, std::nullopt);
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("a.png"), QStringLiteral("pinned-a.png")}));
    EXPECT_FALSE(pinnedStore.selectedItemID().has_value());
    EXPECT_TRUE(pinnedStore.selectedItemIDs().isEmpty());
}

TEST(ScreenshotStore, PinnedListLoadsOnlyCompleteRecordsOfExistingFiles)
{
    LibraryFixture fixture;
    const QString kept = fixture.makeImage(QStringLiteral("kept.png"));
    const QString gone = fixture.folder + QStringLiteral("/gone.png");
    const QString pinnedFile = fixture.supportFolder + QStringLiteral("/pinned.json");
    // Each case seeds pinned.json and names the set a fresh store must load. Duplicates collapse,
    // unknown keys are ignored and a missing file is dropped. A single record lacking isPinned, or
    // carrying it as a string, empties the whole set, even for the valid kept record beside it.
    const struct
    {
        const char* name;
        QByteArray json;
        QSet<QString> expected;
    } cases[] = {
        {"valid with duplicates and a gone file",
         "[{\"path\":\"" + kept.toUtf8() + "\",\"isPinned\":true,\"extra\":1},{\"path\":\"" + kept.toUtf8()
             + "\",\"isPinned\":true},{\"path\":\"" + gone.toUtf8() + "\",\"isPinned\":true}]",
         {kept}},
        {"not pinned", "[{\"path\":\"" + kept.toUtf8() + "\",\"isPinned\":false}]", {}},
        {"one record without isPinned",
         "[{\"path\":\"" + kept.toUtf8() + "\",\"isPinned\":true},{\"path\":\"x\"}]",
         {}},
        {"wrong type", "[{\"path\":\"" + kept.toUtf8() + "\",\"isPinned\":\"yes\"}]", {}},
        {"not an array", "{\"path\":\"x\"}", {}},
        {"not json", "garbage", {}},
    };
    // Each case builds a new store over the rewritten file, so no case sees what the one before it
    // loaded.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        writeFile(pinnedFile, testCase.json);
        ScreenshotStore& store = fixture.makeStore();
        EXPECT_EQ(store.pinnedPaths(), testCase.expected);
    }

    // The next save writes the set back compactly; an empty set is an empty array.
    writeFile(pinnedFile, "[{\"path\":\"" + kept.toUtf8() + "\",\"isPinned\":true},{\"path\":\"" + kept.toUtf8()
                              + "\",\"isPinned\":true}]");
    // This file holds kept twice; the expected save below has one record.
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(kept, std::nullopt);
    // The item takes its pin from the loaded list, not from anything passed to the ingest.
    EXPECT_TRUE(store.items().first().isPinned);
    // An ingest's save comes once its turn of the event loop is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    store.waitForPinnedSaves();
    // The saved list is compact: one record per path, with each '/' written as "\/".
    EXPECT_EQ(readFile(pinnedFile), "[{\"path\":\"" + kept.toUtf8().replace("/", "\\/") + "\",\"isPinned\":true}]");
    writeFile(pinnedFile, "[]");
    // The sweep is run on a store that loads an empty list; the file must still read as an empty
    // array afterwards.
    fixture.makeStore().removeMissingFiles();
    EXPECT_EQ(readFile(pinnedFile), "[]");
}

TEST(ScreenshotStore, MaintenanceDropsMissingFilesButKeepsPinsOfEarlierRuns)
{
    LibraryFixture fixture;
    const QString earlierPin = fixture.makeImage(QStringLiteral("earlier-pin.png"));
    const QString vanishingPin = fixture.makeImage(QStringLiteral("vanishing-pin.png"));
    const QString plain = fixture.makeImage(QStringLiteral("plain.png"));
    const QString deleted = fixture.makeImage(QStringLiteral("deleted.png"));
    // Both pins belong to files that are never ingested in this store, as if they came from an
    // earlier run.
    writeFile(fixture.supportFolder + QStringLiteral("/pinned.json"), pinnedJson({earlierPin, vanishingPin}));
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(plain, std::nullopt);
    store.ingestScreenshot(deleted, std::nullopt);
    QFile::remove(deleted);
    QFile::remove(vanishingPin);

    // The sweep removes the item of the deleted file and the pin of the vanished file. earlierPin
    // has no item, but its file still exists, so its pin stays. The selection was deleted.png, the
    // last ingest, and falls back to plain.
    store.removeMissingFiles();
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("plain.png")}));
    EXPECT_EQ(store.selectedItem()->fileURL, plain);
    EXPECT_EQ(store.pinnedPaths(), (QSet<QString>{earlierPin}));

    // A restart still knows the pin of the earlier run.
    ScreenshotStore& restarted = fixture.makeStore();
    EXPECT_EQ(restarted.pinnedPaths(), (QSet<QString>{earlierPin}));
    restarted.ingestScreenshot(earlierPin, std::nullopt);
    EXPECT_TRUE(restarted.items().first().isPinned);
}

TEST(ScreenshotStore, ASweepWithNothingGoneLeavesThePinnedListAndTheFollowersAlone)
{
    LibraryFixture fixture;
    const QString pinned = fixture.makeImage(QStringLiteral("pinned.png"));
    const QString alsoPinned = fixture.makeImage(QStringLiteral("also-pinned.png"));
    const QString plain = fixture.makeImage(QStringLiteral("plain.png"));
    const QString pinnedFile = fixture.supportFolder + QStringLiteral("/pinned.json");
    writeFile(pinnedFile, pinnedJson({alsoPinned, pinned}));
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(plain, std::nullopt);
    store.ingestScreenshot(pinned, std::nullopt);
    // Flushing and waiting lets the save from the pinned ingest land first, so the baseline stat
    // below is taken after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    store.waitForPinnedSaves();
    struct stat before
    {};
    ASSERT_EQ(::stat(QFile::encodeName(pinnedFile).constData(), &before), 0);
    // The spy starts after the ingests, so it counts only what the sweeps emit.
    QSignalSpy changes(&store, &ScreenshotStore::changed);

    // Three sweeps with every file present. An unchanged inode shows the file was not replaced by
    // a rename. Unchanged seconds and nanoseconds of mtime show it was not rewritten in place.
    for (int sweep = 0; sweep < 3; ++sweep)
        store.removeMissingFiles();
    store.waitForPinnedSaves();
    struct stat after
    {};
    ASSERT_EQ(::stat(QFile::encodeName(pinnedFile).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("plain.png"), QStringLiteral("pinned.png")}));

    // A pinned file that went is taken off the list on disk, and the library loses the item.
    QFile::remove(pinned);
    store.removeMissingFiles();
    store.waitForPinnedSaves();
    EXPECT_EQ(readFile(pinnedFile), pinnedJson({alsoPinned}));
    EXPECT_EQ(fixture.paths(), QStringList{QStringLiteral("plain.png")});
    EXPECT_EQ(changes.count(), 1);
}

TEST(ScreenshotStore, WithoutPinsTheSweepWritesNoListAndAPinnedListHoldingVanishedFilesIsCleaned)
{
    {
        // A store with no pins and no list file: the sweep must not create one.
        LibraryFixture fixture;
        ScreenshotStore& store = fixture.makeStore();
        store.removeMissingFiles();
        store.waitForPinnedSaves();
        EXPECT_FALSE(QFileInfo::exists(fixture.supportFolder + QStringLiteral("/pinned.json")));
    }

    LibraryFixture fixture;
    const QString kept = fixture.makeImage(QStringLiteral("kept.png"));
    const QString pinnedFile = fixture.supportFolder + QStringLiteral("/pinned.json");
    // Neither path is ingested. The sweep alone rewrites the list, keeping only the file that
    // exists.
    writeFile(pinnedFile, pinnedJson({fixture.folder + QStringLiteral("/gone.png"), kept}));
    ScreenshotStore& store = fixture.makeStore();
    store.removeMissingFiles();
    store.waitForPinnedSaves();
    EXPECT_EQ(readFile(pinnedFile), pinnedJson({kept}));
}

TEST(ScreenshotStore, EachChangeIsAnnouncedOnceAndABatchOnceForAll)
{
    LibraryFixture fixture;
    // A limit of 50 keeps the six shots from being pruned, so no prune adds to the signal counts.
    fixture.settings.setMaxHistory(50);
    ScreenshotStore& store = fixture.makeStore();
    QStringList shots;
    for (int i = 0; i < 6; ++i)
        shots.append(fixture.makeImage(QStringLiteral("shot-%1.png").arg(i)));
    QSignalSpy items(&store, &ScreenshotStore::itemsChanged);
    QSignalSpy selected(&store, &ScreenshotStore::selectedItemIDChanged);
    QSignalSpy changes(&store, &ScreenshotStore::changed);
    QSignalSpy thumbnails(&store, &ScreenshotStore::thumbnailChanged);

    // One ingest (a new item, a new selection, perhaps a prune): one of each.
    store.ingestScreenshot(shots[0], std::nullopt);
    // A first ingest adds an item, selects it and might prune, yet each signal fires once.
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    // Followers that look when told see the library as it now is.
    EXPECT_EQ(items.last().at(0).value<QList<ScreenshotItem>>().size(), 1);

    {
        // While the batch is alive, changes are held back. When it is destroyed, each signal fires
        // once for everything done inside it.
        const ScreenshotStore::ChangeBatch batch(store);
        for (qsizetype i = 1; i < shots.size(); ++i)
            store.ingestScreenshot(shots[i], std::nullopt);
        // Newest first, index 0 is shot-5 and index 1 is shot-4, which is the file checked as the
        // selection afterwards.
        store.select(store.items().at(1), Qt::NoModifier);
        EXPECT_EQ(changes.count(), 1);
    }
    // Five ingests and a click inside the batch add one emission per signal, and the items passed
    // along already hold all six.
    EXPECT_EQ(items.count(), 2);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(items.last().at(0).value<QList<ScreenshotItem>>().size(), 6);
    EXPECT_EQ(store.selectedItem()->fileURL, shots[4]);

    // A selection set again as it was is no news.
    store.select(*store.selectedItem(), Qt::NoModifier);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(changes.count(), 2);

    // A thumbnail arriving is no change of the items.
    QList<QUuid> ids;
    for (const ScreenshotItem& item : store.items())
        ids.append(item.id);
    // Every item is asked for, so one thumbnailChanged per item is expected, while changed stays
    // at 2.
    store.thumbnails().setWanted(ids, {});
    store.waitForThumbnailRendering();
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnails.count() == 6; }, 5000));
    EXPECT_EQ(changes.count(), 2);
    for (const QUuid& id : ids)
        EXPECT_TRUE(store.thumbnails().thumbnail(id).has_value());
}

TEST(ScreenshotStore, RefreshAfterAnEditRereadsTheFileInPlace)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString first = fixture.makeImage(QStringLiteral("first.png"));
    const QString second = fixture.makeImage(QStringLiteral("second.png"));
    store.ingestScreenshot(first, std::nullopt);
    store.ingestScreenshot(second, std::nullopt);
    // Newest first, the last item is first.png.
    const QUuid id = store.items().last().id;
    // Saving a 400 x 300 image over the file changes its size, which the refresh must pick up.
    QImage(QSize(400, 300), QImage::Format_ARGB32).save(first);
    store.refreshEditedScreenshot(first);
    // The refresh updates the item in place: same id, same position, new size, and the selection
    // untouched.
    EXPECT_EQ(store.items().last().id, id);
    EXPECT_EQ(store.items().last().fileSize, QFileInfo(first).size());
    EXPECT_EQ(store.selectedItem()->fileURL, second);
    // A path the library does not hold is ignored, and no item is added.
    store.refreshEditedScreenshot(fixture.folder + QStringLiteral("/unknown.png"));
    EXPECT_EQ(store.items().size(), 2);
}

TEST(ScreenshotStore, TheLibrarySummaryReachesTheDiagnostics)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    // The diagnostics state already reports an empty library once the store exists.
    EXPECT_EQ(fixture.diagnostics.loadPersistedState()->screenshotCount, 0);
    const QString a = fixture.makeImage(QStringLiteral("a.png"));
    const QString b = fixture.makeImage(QStringLiteral("b.png"));
    store.ingestScreenshot(a, std::nullopt);
    store.ingestScreenshot(b, std::nullopt);
    auto state = fixture.diagnostics.loadPersistedState();
    EXPECT_EQ(state->screenshotCount, 2);
    EXPECT_EQ(state->latestScreenshotPath, b);
    EXPECT_EQ(state->selectedScreenshotPath, b);
    // A plain click on a.png updates the persisted selected path.
    store.select(store.items().last(), Qt::NoModifier);
    state = fixture.diagnostics.loadPersistedState();
    EXPECT_EQ(state->selectedScreenshotPath, a);
    // Arrow moves, range and toggle clicks and the maintenance pass leave the state as it was.
    store.select(store.items().first(), Qt::NoModifier);
    store.moveSelection(1, false);
    store.select(store.items().first(), Qt::ControlModifier);
    store.select(store.items().first(), Qt::ControlModifier);
    store.select(store.items().last(), Qt::ShiftModifier);
    store.removeMissingFiles();
    EXPECT_EQ(store.selectedItem()->fileURL, a);
    EXPECT_EQ(store.selectedItemIDs().size(), 2);
    EXPECT_EQ(fixture.diagnostics.loadPersistedState()->selectedScreenshotPath, b);
    // The state file on disk holds the path with its slashes escaped, so the search is for
    // "\/b.png".
    EXPECT_TRUE(readFile(fixture.environment.path(QStringLiteral("diagnostics/state.json"))).contains("\\/b.png"));
}

TEST(ScreenshotStore, OnlyRegularFilesAndLinksToThemBecomeItems)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString image = fixture.makeImage(QStringLiteral("real.png"));
    // A link to a real image is accepted and listed under the link's own name.
    QFile::link(image, fixture.folder + QStringLiteral("/Screenshot link.png"));
    QFile::link(fixture.folder + QStringLiteral("/nothing.png"),
                fixture.folder + QStringLiteral("/Screenshot dangling.png"));
    // A directory with an image name, a FIFO and a link to /dev/zero are the other non-regular
    // cases.
    QDir().mkpath(fixture.folder + QStringLiteral("/Screenshot folder.png"));
    const QString fifo = HostileFiles::fifo(fixture.folder + QStringLiteral("/Screenshot fifo.png"));
    HostileFiles::linkToDevZero(fixture.folder + QStringLiteral("/Screenshot zero.png"));
    const struct
    {
        const char* name;
        bool added;
    } cases[] = {
        {"Screenshot link.png", true},  {"Screenshot dangling.png", false}, {"Screenshot folder.png", false},
        {"Screenshot fifo.png", false}, {"Screenshot zero.png", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The flag starts at the opposite of the expected result, so an ingest that never returns
        // and never assigns it fails the check below.
        bool added = !testCase.added;
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
            [&] { added = store.ingestScreenshot(fixture.folder + QLatin1Char('/') + testCase.name, std::nullopt); },
            {fifo}));
        EXPECT_EQ(added, testCase.added);
    }
    // Only the link's name appears; its target real.png was never ingested.
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("Screenshot link.png")}));
}

// A hidden file is never a screenshot of the library, whatever it holds and whoever hands it in:
// the file the editor writes before renaming it over a screenshot (or one a killed editor left
// behind), or another writer's temporary on its way to a screenshot's name.
TEST(ScreenshotStore, HiddenFilesNeverBecomeItems)
{
    LibraryFixture fixture;
    ScreenshotStore& store = fixture.makeStore();
    const QString real = fixture.makeImage(QStringLiteral("Screenshot real.png"));
    // Each hidden name holds a valid PNG copied from real, so only the leading dot decides the
    // refusal.
    for (const char* name : {".orrilo-edit-0D3E8C55-3A51-4C43-9E55-2C2F0BDE3C91.png", ".tmp.png",
                             ".Screenshot from 2026-12-15 10-00-00.png"}) {
        SCOPED_TRACE(name);
        const QString hidden = fixture.folder + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(real, hidden));
        EXPECT_FALSE(store.ingestScreenshot(hidden, std::nullopt));
    }
    // The same picture under a visible name is accepted after all three refusals.
    EXPECT_TRUE(store.ingestScreenshot(real, std::nullopt));
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("Screenshot real.png")}));
}

TEST(ScreenshotStore, APinnedListThatIsNoSaneFileReadsAsEmpty)
{
    LibraryFixture fixture;
    const QString pinnedFile = fixture.supportFolder + QStringLiteral("/pinned.json");
    // The support folder must exist before a FIFO, a link or a sparse file can be made in it.
    QDir().mkpath(fixture.supportFolder);
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { HostileFiles::fifo(pinnedFile); }},
        {"link to /dev/zero", [&] { HostileFiles::linkToDevZero(pinnedFile); }},
        {"120 MB", [&] { HostileFiles::sparseFile(pinnedFile, 120 * 1024 * 1024); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The hazard of the previous case is removed before the next one is made at the same path.
        QFile::remove(pinnedFile);
        testCase.make();
        // Constructing the store is what reads the list, so construction itself must return
        // without blocking.
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { fixture.makeStore(); }, {pinnedFile}));
        EXPECT_TRUE(fixture.store->pinnedPaths().isEmpty());
        // The store is destroyed before the next case replaces the file it read.
        fixture.store.reset();
    }
}

TEST(ScreenshotStore, ABurstOfIngestsSavesThePinnedListOnceAfterItsTurn)
{
    LibraryFixture fixture;
    const QString pinned = fixture.makeImage(QStringLiteral("pinned.png"));
    const QString pinnedFile = fixture.supportFolder + QStringLiteral("/pinned.json");
    writeFile(pinnedFile, pinnedJson({pinned}));
    ScreenshotStore& store = fixture.makeStore();
    QStringList shots;
    for (int i = 0; i < 5; ++i)
        shots.append(fixture.makeImage(QStringLiteral("shot-%1.png").arg(i)));
    // Stands for the file as it was: replaced only by the save at the end of the turn.
    writeFile(pinnedFile, "marker");
    for (const QString& shot : shots)
        store.ingestScreenshot(shot, std::nullopt);
    store.ingestScreenshot(pinned, std::nullopt);
    // Six ingests, one of them pinned, and the file still holds the marker, so none of them saved
    // on the spot.
    EXPECT_EQ(readFile(pinnedFile), QByteArray("marker"));
    // After the turn's posted calls run and the saves finish, the list holds the pinned path in
    // the expected encoding.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    store.waitForPinnedSaves();
    EXPECT_EQ(readFile(pinnedFile), pinnedJson({pinned}));
}

TEST(ScreenshotStore, ThumbnailsRenderAFewAtATimeAndOnlyForItemsStillInTheLibrary)
{
    LibraryFixture fixture;
    // With a limit of 1, each ingest prunes the item before it, so only the last of the 30 stays.
    fixture.settings.setMaxHistory(1);
    // The semaphore starts with no permits, so every render that starts blocks here until the
    // single release below.
    QSemaphore release;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::atomic<int> renders = 0;
    fixture.store =
        std::make_unique<ScreenshotStore>(fixture.settings, fixture.diagnostics, fixture.tracker, fixture.supportFolder,
                                          [&](const QString& fileURL, const std::function<bool()>& abandon) {
                                              ++renders;
                                              // running counts the renders inside this function at
                                              // once, and mostAtOnce records the highest value
                                              // seen.
                                              mostAtOnce = std::max(mostAtOnce.load(), ++running);
                                              // Held until every file is in: the renders queued meanwhile wait their
                                              // turn.
                                              release.acquire();
                                              // Each render hands the one permit back on the way
                                              // out, so after the release every waiting render can
                                              // pass in turn.
                                              release.release();
                                              --running;
                                              return ScreenshotStore::makeThumbnail(fileURL, abandon);
                                          });
    ScreenshotStore& store = *fixture.store;
    QStringList shots;
    for (int i = 0; i < 30; ++i)
        shots.append(fixture.makeImage(QStringLiteral("burst-%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    for (const QString& shot : shots)
        store.ingestScreenshot(shot, std::nullopt);
    ASSERT_EQ(fixture.paths(), QStringList{QStringLiteral("burst-29.png")});
    // The one permit frees the renders that are waiting; renders for pruned items that had not
    // started should not start.
    release.release();
    store.waitForThumbnailRendering();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.thumbnails().thumbnail(store.items().first().id).has_value(); }));
    // The renders that had started before their items left, and the one of the item that stayed.
    EXPECT_LE(renders.load(), ThumbnailRenderQueue::maximumConcurrentRenders() + 1);
    // The peak of renders running together must stay within the queue's limit, even with 30
    // ingests queued.
    EXPECT_LE(mostAtOnce.load(), ThumbnailRenderQueue::maximumConcurrentRenders());
}

// The picture the island waits for (the selection's, a cell on screen) is decoded at the
// program's priority; one read ahead of need gives way to every other thread, the GUI thread's
// included.
TEST(ScreenshotStore, OnlyPicturesReadAheadRenderBehindTheInterface)
{
    LibraryFixture fixture;
    QMutex mutex;
    // Renders run on worker threads, so the map of file name to nice value is guarded by the
    // mutex.
    QHash<QString, int> renderNice;
    fixture.store = std::make_unique<ScreenshotStore>(
        fixture.settings, fixture.diagnostics, fixture.tracker, fixture.supportFolder,
        [&](const QString& fileURL, const std::function<bool()>& abandon) {
            {
                QMutexLocker lock(&mutex);
                // Each render records its own thread's nice value. A second render of the same
                // file would overwrite the first entry.
                renderNice.insert(QFileInfo(fileURL).fileName(), ThreadPriority::currentThreadNice());
            }
            return ScreenshotStore::makeThumbnail(fileURL, abandon);
        });
    ScreenshotStore& store = *fixture.store;
    QStringList names;
    {
        // A burst: the picture of its last screenshot alone is decoded.
        const ScreenshotStore::ChangeBatch batch(store);
        // Inside one batch only the last ingest's selection, shot-3, is rendered; the others wait
        // until they are asked for.
        for (int i = 0; i < 4; ++i) {
            names.append(QStringLiteral("shot-%1.png").arg(i));
            store.ingestScreenshot(fixture.makeImage(names.last()), std::nullopt);
        }
    }
    store.waitForThumbnailRendering();
    // Newest first: shot-3 is the selection, shot-2 on screen, shot-1 and shot-0 just beyond.
    store.thumbnails().setWanted({store.items()[1].id}, {store.items()[2].id, store.items()[3].id});
    store.waitForThumbnailRendering();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Asked for again once it is on screen, a picture read ahead is not read again.
    store.thumbnails().setWanted({store.items()[1].id, store.items()[2].id}, {});
    store.waitForThumbnailRendering();
    QMutexLocker lock(&mutex);
    // The default of -100 marks a file that was never rendered, so a missing entry cannot pass as
    // 0.
    EXPECT_EQ(renderNice.value(names[3], -100), 0);
    EXPECT_EQ(renderNice.value(names[2], -100), 0);
    EXPECT_EQ(renderNice.value(names[1], -100), ThreadPriority::backgroundNice);
    EXPECT_EQ(renderNice.value(names[0], -100), ThreadPriority::backgroundNice);
    // The test thread's own nice value stays 0, so lowering a render's priority does not touch the
    // thread that asks for it.
    EXPECT_EQ(ThreadPriority::currentThreadNice(), 0);
}

TEST(ScreenshotStore, AFileRenamedElsewhereKeepsItsItemAndPin)
{
    LibraryFixture fixture;
    const QString pinned = fixture.makeImage(QStringLiteral("pinned.png"));
    const QString other = fixture.makeImage(QStringLiteral("other.png"));
    writeFile(fixture.supportFolder + QStringLiteral("/pinned.json"), pinnedJson({pinned}));
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(pinned, std::nullopt);
    store.ingestScreenshot(other, std::nullopt);
    // Newest first, the last item is pinned.png, the one about to be renamed.
    const QUuid id = store.items().last().id;

    const QString renamed = fixture.folder + QStringLiteral("/renamed.png");
    QFile::rename(pinned, renamed);
    EXPECT_TRUE(store.followRenamedScreenshot(pinned, renamed));
    // The renamed item keeps its place after other.png and its id.
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("other.png"), QStringLiteral("renamed.png")}));
    EXPECT_EQ(store.items().last().id, id);
    EXPECT_TRUE(store.items().last().isPinned);
    // The pin set now holds only the new path.
    EXPECT_EQ(store.pinnedPaths(), (QSet<QString>{renamed}));
    EXPECT_EQ(store.selectedItem()->fileURL, other);
    // Maintenance keeps the item; a file the library does not hold changes nothing.
    store.removeMissingFiles();
    // The sweep keeps the renamed item because its new path exists, and a rename from a path of no
    // item returns false.
    EXPECT_FALSE(store.followRenamedScreenshot(fixture.folder + QStringLiteral("/unknown.png"), renamed));
    EXPECT_EQ(fixture.paths(), (QStringList{QStringLiteral("other.png"), QStringLiteral("renamed.png")}));
    // The pin is stored under the new name.
    EXPECT_EQ(fixture.makeStore().pinnedPaths(), (QSet<QString>{renamed}));
}

// Another program renames a screenshot over another one: the renamed item takes the name, with its
// own pin, and the item whose file the rename replaced goes, with its pin; the item the island then
// shows is selected.
TEST(ScreenshotStore, AFileRenamedOverAnotherTakesItsPlace)
{
    LibraryFixture fixture;
    const QString kept = fixture.makeImage(QStringLiteral("kept.png"));
    const QString replaced = fixture.makeImage(QStringLiteral("replaced.png"));
    writeFile(fixture.supportFolder + QStringLiteral("/pinned.json"), pinnedJson({replaced}));
    ScreenshotStore& store = fixture.makeStore();
    store.ingestScreenshot(kept, std::nullopt);
    store.ingestScreenshot(replaced, std::nullopt);
    // replaced.png was ingested last, so it is the selection when the rename happens.
    ASSERT_EQ(store.selectedItem()->fileURL, replaced);
    // Newest first, the last item is kept.png, which survives the rename.
    const QUuid id = store.items().last().id;

    ASSERT_TRUE(QFile::remove(replaced));
    // replaced.png is deleted and kept.png moved onto its path, so one file now sits where two
    // items pointed.
    ASSERT_TRUE(QFile::rename(kept, replaced));
    EXPECT_TRUE(store.followRenamedScreenshot(kept, replaced));
    // The item of the overwritten file is gone, and only kept's item remains, now under the
    // replaced path.
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().id, id);
    EXPECT_EQ(store.items().first().fileURL, replaced);
    // The pin belonged to the item that left, so the survivor is unpinned and the pin set is
    // empty.
    EXPECT_FALSE(store.items().first().isPinned);
    EXPECT_EQ(store.pinnedPaths(), QSet<QString>());
    // The removed item was the selection, so it falls to the item that remains.
    EXPECT_EQ(store.selectedItemIDs(), QSet<QUuid>{id});
    EXPECT_EQ(fixture.makeStore().pinnedPaths(), QSet<QString>());
}
