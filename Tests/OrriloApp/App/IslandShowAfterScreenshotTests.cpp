#include "App/IslandShowAfterScreenshot.h"
#include "LibraryFixture.h"

#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The show of a library whose decodes wait until the test lets them go, and an island that only
// records when it is shown and what the selection's picture was then.
struct ShowFixture
{
    struct Show
    {
        std::optional<quint32> displayID;
        ThumbnailCache::State picture;
    };

    LibraryFixture library;
    QSemaphore decodes;
    std::atomic<bool> holdDecodes = true;
    bool islandShown = false;
    QList<Show> shows;
    std::unique_ptr<IslandShowAfterScreenshot> island;

    ShowFixture()
    {
        library.store = std::make_unique<ScreenshotStore>(
            library.settings, library.diagnostics, library.tracker, library.supportFolder,
            [this](const QString& fileURL, const std::function<bool()>& abandon) {
                if (holdDecodes)
                    decodes.acquire();
                return ScreenshotStore::makeThumbnail(fileURL, abandon);
            });
        island = std::make_unique<IslandShowAfterScreenshot>(
            *library.store, [this] { return islandShown; },
            [this](std::optional<quint32> displayID) {
                const std::optional<QUuid> selected = library.store->selectedItemID();
                shows.append(
                    {displayID, selected ? library.store->thumbnails().state(*selected) : ThumbnailCache::State::none});
                islandShown = true;
            });
    }
    ~ShowFixture()
    {
        holdDecodes = false;
        decodes.release(100);
    }

    void ingest(const QString& name, const QByteArray& bytes = {})
    {
        const QString path =
            bytes.isEmpty() ? library.makeImage(name) : writeFile(library.folder + QLatin1Char('/') + name, bytes);
        ASSERT_TRUE(library.store->ingestScreenshot(path, std::nullopt));
    }
};

} // namespace

// A hidden island shows for a new screenshot once its picture is decoded, or once the file turns
// out to give none; a decode that takes too long does not hold it back past the bound, and a shown
// island moves at once.
TEST(IslandShowAfterScreenshot, AHiddenIslandWaitsForThePictureWithinItsBound)
{
    const struct
    {
        const char* name;
        QByteArray file;
        bool decodeInTime;
        ThumbnailCache::State pictureAtShow;
    } cases[] = {
        {"the picture comes in time", {}, true, ThumbnailCache::State::ready},
        {"the file gives no picture", "not a picture", true, ThumbnailCache::State::none},
        {"the decode takes too long", {}, false, ThumbnailCache::State::pending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowFixture fixture;
        fixture.ingest(QStringLiteral("shot.png"), c.file);
        fixture.island->request(7u);
        EXPECT_TRUE(fixture.shows.isEmpty()) << "shown before its picture was decoded";
        ASSERT_TRUE(fixture.island->isWaiting());
        if (c.decodeInTime) {
            fixture.holdDecodes = false;
            fixture.decodes.release(2);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.shows.isEmpty(); }, 5000));
        ASSERT_EQ(fixture.shows.size(), 1);
        EXPECT_EQ(fixture.shows.first().displayID, 7u);
        EXPECT_EQ(fixture.shows.first().picture, c.pictureAtShow);

        // The island is up: the next screenshot moves it at once, picture or not.
        fixture.holdDecodes = true;
        fixture.ingest(QStringLiteral("next.png"));
        fixture.island->request(8u);
        ASSERT_EQ(fixture.shows.size(), 2);
        EXPECT_EQ(fixture.shows.last().displayID, 8u);
        EXPECT_FALSE(fixture.island->isWaiting());
    }
}

// Screenshots that come while the show waits join it: the island shows once, on the display last
// asked for, with the newest picture; one whose picture is already in shows at once.
TEST(IslandShowAfterScreenshot, RequestsWhileItWaitsShowTheIslandOnce)
{
    ShowFixture fixture;
    fixture.ingest(QStringLiteral("first.png"));
    fixture.island->request(1u);
    fixture.ingest(QStringLiteral("second.png"));
    fixture.island->request(2u);
    EXPECT_TRUE(fixture.shows.isEmpty());
    fixture.holdDecodes = false;
    fixture.decodes.release(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.shows.isEmpty(); }, 5000));
    EXPECT_EQ(fixture.shows.first().displayID, 2u);
    EXPECT_EQ(fixture.shows.first().picture, ThumbnailCache::State::ready);
    // Nothing waits any more: nothing more comes of the first request.
    EXPECT_FALSE(fixture.island->isWaiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.shows.size(), 1);

    fixture.islandShown = false;
    fixture.library.store->thumbnails().waitForRendering();
    fixture.island->request(3u);
    ASSERT_EQ(fixture.shows.size(), 2);
    EXPECT_EQ(fixture.shows.last().picture, ThumbnailCache::State::ready);
}
