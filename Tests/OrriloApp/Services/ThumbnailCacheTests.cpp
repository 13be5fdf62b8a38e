#include "LibraryFixture.h"
#include "OrriloPlatform/Runtime/ThreadPriority.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A store whose renders are counted by file name.
struct CountingLibrary
{
    LibraryFixture fixture;
    QMutex mutex;
    QHash<QString, int> renders;

    CountingLibrary()
    {
        fixture.settings.setMaxHistory(1000);
        fixture.store = std::make_unique<ScreenshotStore>(
            fixture.settings, fixture.diagnostics, fixture.tracker, fixture.supportFolder,
            [this](const QString& fileURL, const std::function<bool()>& abandon) {
                {
                    QMutexLocker lock(&mutex);
                    ++renders[QFileInfo(fileURL).fileName()];
                }
                return ScreenshotStore::makeThumbnail(fileURL, abandon);
            });
    }

    ScreenshotStore& store() { return *fixture.store; }
    ThumbnailCache& thumbnails() { return fixture.store->thumbnails(); }

    int rendersOf(const QString& name)
    {
        QMutexLocker lock(&mutex);
        return renders.value(name);
    }
    int allRenders()
    {
        QMutexLocker lock(&mutex);
        int sum = 0;
        for (int count : std::as_const(renders))
            sum += count;
        return sum;
    }

    // Ingests `count` screenshots at once, each of its own colour; the newest comes first in the list.
    void ingest(int count)
    {
        const ScreenshotStore::ChangeBatch batch(store());
        for (int i = 0; i < count; ++i)
            store().ingestScreenshot(fixture.makeImage(QStringLiteral("shot-%1.png").arg(i, 3, 10, QLatin1Char('0')),
                                                       QSize(64, 40), QColor(colorOf(i))),
                                     std::nullopt);
    }
    static QRgb colorOf(int shot) { return QColor::fromHsv(shot * 7 % 360, 255, 200).rgb(); }

    QList<QUuid> ids(int from, int to) const
    {
        QList<QUuid> result;
        for (int index = from; index <= to; ++index)
            result.append(fixture.store->items().at(index).id);
        return result;
    }

    // Waits until the renders asked for so far have ended and their results are in.
    void settle()
    {
        thumbnails().waitForRendering();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
};

// The colour in the middle of an item's thumbnail.
QRgb middleOf(const std::optional<QImage>& thumbnail)
{
    return thumbnail ? thumbnail->pixel(thumbnail->width() / 2, thumbnail->height() / 2) : 0;
}

} // namespace

// A hundred screenshots come in: only the selection's picture is decoded. The pictures decoded
// are those shown and just beyond; a scroll elsewhere lets all but a few of the earlier ones go,
// and a hidden island keeps little more than the selection's.
TEST(ThumbnailCache, KeepsPicturesOnlyForWhatIsShownAndASmallMargin)
{
    CountingLibrary library;
    library.ingest(100);
    library.settle();
    EXPECT_EQ(library.allRenders(), 1);
    const QUuid selected = *library.store().selectedItemID();
    EXPECT_EQ(library.thumbnails().state(selected), ThumbnailCache::State::ready);
    EXPECT_EQ(library.thumbnails().keptCount(), 1);

    library.thumbnails().setWanted(library.ids(0, 8), library.ids(9, 16));
    library.settle();
    for (const QUuid& id : library.ids(0, 16))
        EXPECT_EQ(library.thumbnails().state(id), ThumbnailCache::State::ready);
    EXPECT_EQ(library.thumbnails().state(library.ids(17, 17).first()), ThumbnailCache::State::pending);
    EXPECT_EQ(library.allRenders(), 17);

    // Scrolled along to the middle, then further on: nothing decoded twice, and the pictures left
    // behind go but for the spare ones.
    library.thumbnails().setWanted(library.ids(45, 53), library.ids(37, 44) + library.ids(54, 61));
    library.settle();
    library.thumbnails().setWanted(library.ids(70, 78), library.ids(62, 69) + library.ids(79, 86));
    library.settle();
    EXPECT_EQ(library.allRenders(), 17 + 25 + 25);
    const int wanted = 1 + 9 + 16;
    EXPECT_LE(library.thumbnails().keptCount(), wanted + ThumbnailCache::spare);
    EXPECT_LE(library.thumbnails().keptCount(), ThumbnailCache::capacity);
    for (const QUuid& id : library.ids(62, 86))
        EXPECT_EQ(library.thumbnails().state(id), ThumbnailCache::State::ready);
    // Each picture is its own item's: the newest is shot-099.
    EXPECT_EQ(middleOf(library.thumbnails().thumbnail(library.ids(74, 74).first())), CountingLibrary::colorOf(99 - 74));

    library.thumbnails().setWanted({}, {});
    EXPECT_LE(library.thumbnails().keptCount(), 1 + ThumbnailCache::spare);
    EXPECT_EQ(library.thumbnails().state(selected), ThumbnailCache::State::ready);

    // Pictures that left long ago come back, decoded again, once they are shown again.
    library.thumbnails().setWanted(library.ids(5, 7), {});
    library.settle();
    for (const QUuid& id : library.ids(5, 7))
        EXPECT_EQ(library.thumbnails().state(id), ThumbnailCache::State::ready);
    EXPECT_EQ(library.rendersOf(QStringLiteral("shot-094.png")), 2);
}

// A file rewritten after its picture was decoded: the picture on screen stays until the new one
// replaces it; one not on screen is let go and decoded afresh once it is shown again.
TEST(ThumbnailCache, AFileReadAgainReplacesItsPictureAndTheOldOneStaysUntilThen)
{
    CountingLibrary library;
    library.ingest(2);
    const QUuid shown = library.ids(0, 0).first();
    const QUuid hidden = library.ids(1, 1).first();
    library.thumbnails().setWanted({hidden}, {});
    library.settle();
    library.thumbnails().setWanted({}, {});
    ASSERT_EQ(middleOf(library.thumbnails().thumbnail(shown)), CountingLibrary::colorOf(1));
    QSignalSpy changes(&library.store(), &ScreenshotStore::thumbnailChanged);

    // A copy: each refresh replaces the store's own list.
    const QList<ScreenshotItem> items = library.store().items();
    for (const ScreenshotItem& item : items) {
        QImage blue(64, 40, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(item.fileURL));
        library.store().refreshRewrittenScreenshot(item.fileURL);
    }
    library.store().refreshRewrittenScreenshot(library.fixture.folder + QStringLiteral("/elsewhere.png"));
    EXPECT_EQ(middleOf(library.thumbnails().thumbnail(shown)), CountingLibrary::colorOf(1));
    EXPECT_EQ(library.thumbnails().state(hidden), ThumbnailCache::State::pending);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return middleOf(library.thumbnails().thumbnail(shown)) == QColor(Qt::blue).rgb(); }));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().first().toUuid(), shown);

    library.thumbnails().setWanted({hidden}, {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return middleOf(library.thumbnails().thumbnail(hidden)) == QColor(Qt::blue).rgb(); }));
}

// A file that gives no picture is not decoded again each time it is asked for; once it changes it is.
TEST(ThumbnailCache, AFileThatGivesNoPictureIsReadAgainOnlyWhenItChanges)
{
    CountingLibrary library;
    const QString broken = library.fixture.folder + QStringLiteral("/broken.png");
    writeFile(broken, "not an image");
    library.store().ingestScreenshot(broken, std::nullopt);
    const QUuid id = library.store().items().first().id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.thumbnails().state(id) == ThumbnailCache::State::none; }));
    library.settle();
    // Once more after the watch on its file began, for a change made before it.
    const int renders = library.rendersOf(QStringLiteral("broken.png"));
    EXPECT_LE(renders, 2);
    for (int i = 0; i < 5; ++i) {
        library.thumbnails().setWanted({id}, {});
        library.thumbnails().setWanted({}, {id});
    }
    library.settle();
    EXPECT_EQ(library.rendersOf(QStringLiteral("broken.png")), renders);

    const QString staged = broken + QStringLiteral(".staged");
    QImage green(64, 40, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(staged, "PNG"));
    ASSERT_TRUE(QFile::remove(broken) && QFile::rename(staged, broken));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return middleOf(library.thumbnails().thumbnail(id)) == QColor(Qt::green).rgb(); }));
}

// A fling: the strip asks for the cells on screen first, then those built just beyond, and that
// set moves on with every notch while the decoding threads are busy. Once they are free, the cells
// on screen where the fling stopped are decoded first, and nothing that was wanted only on the way.
TEST(ThumbnailCache, AfterAFlingTheCellsOnScreenAreDecodedFirst)
{
    LibraryFixture fixture;
    fixture.settings.setMaxHistory(1000);
    QSemaphore gate;
    std::atomic<bool> released = false;
    std::atomic<int> held = 0;
    QMutex mutex;
    // The files decoded once the gate opened, with the nice value of the thread that decoded each.
    QList<std::pair<QString, int>> decoded;
    fixture.store = std::make_unique<ScreenshotStore>(
        fixture.settings, fixture.diagnostics, fixture.tracker, fixture.supportFolder,
        [&](const QString& fileURL, const std::function<bool()>& abandon) {
            if (!released) {
                ++held;
                gate.acquire();
                gate.release();
            } else {
                QMutexLocker lock(&mutex);
                decoded.append({QFileInfo(fileURL).fileName(), ThreadPriority::currentThreadNice()});
            }
            return ScreenshotStore::makeThumbnail(fileURL, abandon);
        });
    ScreenshotStore& store = *fixture.store;
    {
        const ScreenshotStore::ChangeBatch batch(store);
        for (int i = 0; i < 60; ++i)
            store.ingestScreenshot(fixture.makeImage(QStringLiteral("shot-%1.png").arg(i, 2, 10, QLatin1Char('0'))),
                                   std::nullopt);
    }
    const QList<ScreenshotItem> items = store.items();
    const auto ids = [&](QList<int> indexes) {
        QList<QUuid> list;
        for (int index : indexes)
            list.append(items[index].id);
        return list;
    };
    const auto name = [&](int index) { return QFileInfo(items[index].fileURL).fileName(); };
    // Four cells on screen from `first` on, two built on either side, four more read ahead.
    const auto showAt = [&](int first) {
        store.thumbnails().setWanted(
            ids({first, first + 1, first + 2, first + 3, first - 1, first + 4, first - 2, first + 5}),
            ids({first + 6, first - 3, first + 7, first - 4}));
        QCoreApplication::processEvents();
    };
    showAt(4);
    // Every thread is held by a decode of the first cells (the selection's is one of them).
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load() == ThumbnailRenderQueue::maximumConcurrentRenders(); }));
    for (int first = 5; first <= 40; ++first)
        showAt(first);
    released = true;
    gate.release();
    store.waitForThumbnailRendering();

    QMutexLocker lock(&mutex);
    QStringList waitedFor;
    QSet<QString> all;
    for (const auto& [file, nice] : std::as_const(decoded)) {
        all.insert(file);
        if (nice == 0)
            waitedFor.append(file);
    }
    QSet<QString> wantedAtTheEnd;
    for (int index = 36; index <= 47; ++index)
        wantedAtTheEnd.insert(name(index));
    EXPECT_TRUE(wantedAtTheEnd.contains(all)) << all.values().join(QLatin1Char(' ')).toStdString();
    // The cells on screen before those beyond them.
    const int threads = ThumbnailRenderQueue::maximumConcurrentRenders() - 1;
    ASSERT_GE(waitedFor.size(), threads);
    const QSet<QString> onScreen{name(40), name(41), name(42), name(43)};
    for (int i = 0; i < std::min(threads, 4); ++i)
        EXPECT_TRUE(onScreen.contains(waitedFor[i])) << waitedFor.join(QLatin1Char(' ')).toStdString();
}
