#include "IslandContentFixture.h"
#include "LibraryFixture.h"
#include "PointerDriver.h"
#include "UI/Island/Strip/ThumbnailStrip.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QColor atOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QList<ScreenshotItem> makeItems(int count)
{
    QList<ScreenshotItem> items;
    for (int i = 0; i < count; ++i) {
        ScreenshotItem item;
        item.id = QUuid::createUuid();
        item.fileURL = QStringLiteral("/nowhere/shot %1.png").arg(i);
        items.append(item);
    }
    return items;
}

// A strip in a window of its own, as wide as the island's strip at the size.
struct StripHost
{
    QWidget window;
    PointerDriver pointer{&window};
    ThumbnailStrip* strip = nullptr;
    QList<std::pair<QUuid, Qt::KeyboardModifiers>> selections;
    QList<QUuid> dragStarts;
    bool dragStartResult = true;
    int thumbnailRequests = 0;
    // The pictures the strip's source has, by item.
    QHash<QUuid, QImage> pictures;
    // What the strip last told it shows and is about to show.
    QList<QUuid> shownPictures;
    QList<QUuid> aheadPictures;
    std::function<void(const ScreenshotItem&, Qt::KeyboardModifiers)> onSelect;

    explicit StripHost(IslandSize size = IslandSize::extraSmall)
    {
        ThumbnailStrip::Callbacks callbacks;
        callbacks.onSelect = [this](const ScreenshotItem& item, Qt::KeyboardModifiers modifiers) {
            selections.append({item.id, modifiers});
            if (onSelect)
                onSelect(item, modifiers);
        };
        callbacks.onStartItemDrag = [this](const ScreenshotItem& item) {
            dragStarts.append(item.id);
            return dragStartResult;
        };
        callbacks.thumbnail = [this](const ScreenshotItem& item) {
            ++thumbnailRequests;
            return pictures.contains(item.id) ? std::optional<QImage>(pictures.value(item.id)) : std::nullopt;
        };
        callbacks.picturesWanted = [this](const QList<QUuid>& shown, const QList<QUuid>& ahead) {
            shownPictures = shown;
            aheadPictures = ahead;
        };
        strip = new ThumbnailStrip(callbacks, &window);
        const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
        strip->setMetrics(metrics);
        strip->setGeometry(0, 0, int(panelSide(size) - 2 * metrics.horizontalPadding), int(metrics.trayHeight));
        window.resize(strip->width(), strip->height() + 30);
    }

    // The strip tells what it shows as its window hides: while the lists above are still there.
    ~StripHost() { window.hide(); }

    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        strip->repaint();
    }

    QPoint cellCentre(int index) const { return pointer.inWindow(strip, strip->cellRect(index).center()); }
};

// Whether the primary selection's cell lies wholly inside the row, as near its middle as the row's
// ends allow.
::testing::AssertionResult selectedCellRestsInView(const ThumbnailStrip& strip)
{
    const auto selected = std::find_if(strip.items().cbegin(), strip.items().cend(), [&](const ScreenshotItem& item) {
        const ThumbnailCell* cell = strip.cell(item.id);
        return cell && cell->isPrimarySelected();
    });
    if (selected == strip.items().cend())
        return ::testing::AssertionFailure() << "the primary selection's cell is nowhere near the view";
    const int index = int(selected - strip.items().cbegin());
    const QRectF cell = strip.cellRect(index);
    const QRectF row(0, 0, strip.width(), strip.height());
    if (!row.contains(cell))
        return ::testing::AssertionFailure() << "cell " << index << " spans " << cell.left() << " to " << cell.right()
                                             << " of a row " << row.width() << " wide";
    const double middle =
        std::clamp(cell.center().x() + strip.scrollOffset() - row.width() / 2, 0.0, strip.maximumScrollOffset());
    if (std::abs(strip.scrollOffset() - middle) > 0.5)
        return ::testing::AssertionFailure() << "scrolled to " << strip.scrollOffset() << " instead of " << middle;
    return ::testing::AssertionSuccess();
}

bool everyCellInViewHasAPicture(const ThumbnailStrip& strip)
{
    const auto [first, last] = strip.visibleRange();
    for (int index = first; index >= 0 && index <= last; ++index) {
        const ThumbnailCell* cell = strip.cell(strip.items()[index].id);
        if (!cell || !cell->hasImage())
            return false;
    }
    return true;
}

} // namespace

TEST(ThumbnailCell, GeometryFollowsTheIslandSizeAndNeverGetsTooSmall)
{
    const struct
    {
        IslandSize size;
        ThumbnailCell::Geometry geometry;
    } cases[] = {
        {IslandSize::extraSmall, {44, 24, 6, 34, 16, 24 * 0.14}},
        {IslandSize::small, {48, 28, 28 * 0.24, 38, 20, 28 * 0.14}},
        {IslandSize::medium, {52, 32, 32 * 0.24, 42, 24, 32 * 0.14}},
        {IslandSize::large, {56, 38, 9, 46, 30, 38 * 0.14}},
        {IslandSize::xLarge, {60, 43, 9, 50, 35, 6}},
    };
    auto expectGeometry = [](const ThumbnailCell::Geometry& actual, const ThumbnailCell::Geometry& expected) {
        EXPECT_DOUBLE_EQ(actual.cellWidth, expected.cellWidth);
        EXPECT_DOUBLE_EQ(actual.cellHeight, expected.cellHeight);
        EXPECT_DOUBLE_EQ(actual.plateCornerRadius, expected.plateCornerRadius);
        EXPECT_DOUBLE_EQ(actual.imageWidth, expected.imageWidth);
        EXPECT_DOUBLE_EQ(actual.imageHeight, expected.imageHeight);
        EXPECT_DOUBLE_EQ(actual.imageCornerRadius, expected.imageCornerRadius);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.size));
        expectGeometry(ThumbnailCell::Geometry::forMetrics(IslandLayoutMetrics::forSize(c.size)), c.geometry);
    }
    // The smallest lengths still give a 44 by 24 cell with a 34 by 16 well.
    expectGeometry(ThumbnailCell::Geometry::forMetrics(IslandLayoutMetrics{}), {44, 24, 6, 34, 16, 24 * 0.14});
}

TEST(ThumbnailCell, LooksShowSelectionPrimarySelectionAndHover)
{
    for (const IslandThemeTokens& tokens : {IslandThemeTokens::forAppearance(IslandAppearanceStyle::light, false),
                                            IslandThemeTokens::forAppearance(IslandAppearanceStyle::dark, true)}) {
        const QColor noWash = atOpacity(tokens.iconPrimary, 0);
        const struct
        {
            const char* name;
            bool selected;
            bool primary;
            bool hovering;
            ThumbnailCell::Look look;
        } cases[] = {
            {"at rest",
             false,
             false,
             false,
             {atOpacity(tokens.thumbnailPlateFill, 0.72), atOpacity(tokens.thumbnailDefaultStroke, 0.78), 1, 0, noWash,
              1.0, tokens.unselectedThumbnailOpacity}},
            {"hovered",
             false,
             false,
             true,
             {atOpacity(tokens.thumbnailPlateFill, 0.95), atOpacity(tokens.thumbnailDefaultStroke, 0.95), 1, 0,
              atOpacity(tokens.iconPrimary, 0.06), 1.005, tokens.unselectedThumbnailOpacity}},
            {"primary",
             true,
             true,
             false,
             {tokens.thumbnailPlateSelectedFill, tokens.thumbnailSelectedStroke, ThumbnailCell::selectedBorderWidth,
              tokens.thumbnailSelectedShadowOpacity, noWash, 1.01, 1.0}},
            // Another selected cell: the selected plate, but not full strength.
            {"selected",
             true,
             false,
             false,
             {tokens.thumbnailPlateSelectedFill, tokens.thumbnailSelectedStroke, ThumbnailCell::selectedBorderWidth,
              tokens.thumbnailSelectedShadowOpacity, noWash, 1.0, tokens.unselectedThumbnailOpacity}},
            // Hovering a selected cell changes nothing.
            {"selected and hovered",
             true,
             false,
             true,
             {tokens.thumbnailPlateSelectedFill, tokens.thumbnailSelectedStroke, ThumbnailCell::selectedBorderWidth,
              tokens.thumbnailSelectedShadowOpacity, noWash, 1.0, tokens.unselectedThumbnailOpacity}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(ThumbnailCell::lookFor(c.selected, c.primary, c.hovering, tokens), c.look);
        }
    }
}

TEST(ThumbnailStrip, ClicksSelectThroughTheLibraryWithItsModifierRules)
{
    LibraryFixture library;
    ScreenshotStore& store = library.makeStore();
    for (int i = 0; i < 5; ++i)
        store.ingestScreenshot(library.makeImage(QStringLiteral("Shot %1.png").arg(i)), std::nullopt);
    StripHost host(IslandSize::xLarge);
    host.onSelect = [&](const ScreenshotItem& item, Qt::KeyboardModifiers modifiers) {
        store.select(item, modifiers);
        host.strip->setSelectedItemID(store.selectedItemID());
        host.strip->setSelectedItemIDs(store.selectedItemIDs());
    };
    host.strip->setItems(store.items());
    host.show();
    // Newest first: index 0 is "Shot 4.png".
    auto selected = [&] {
        QStringList names;
        for (const ScreenshotItem& item : store.selectedItems())
            names.append(QFileInfo(item.fileURL).completeBaseName().right(1));
        return names.join(QString());
    };
    const struct
    {
        const char* name;
        int index;
        Qt::KeyboardModifiers modifiers;
        const char* selection;
        int primary;
    } steps[] = {
        {"plain click", 1, Qt::NoModifier, "3", 1},
        {"Shift extends from the anchor", 3, Qt::ShiftModifier, "321", 3},
        {"Ctrl toggles one in", 4, Qt::ControlModifier, "3210", 4},
        {"Ctrl toggles one out", 2, Qt::ControlModifier, "310", 4},
        {"Alt alone is a plain click", 0, Qt::AltModifier, "4", 0},
        {"Shift and Ctrl add a range", 2, Qt::ShiftModifier | Qt::ControlModifier, "432", 2},
        {"Meta alone is a plain click", 4, Qt::MetaModifier, "0", 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        host.pointer.click(host.cellCentre(step.index), step.modifiers);
        EXPECT_EQ(selected(), QString::fromLatin1(step.selection));
        EXPECT_EQ(store.selectedItemID(), store.items()[step.primary].id);
        EXPECT_TRUE(host.strip->cell(store.items()[step.primary].id)->isPrimarySelected());
    }
}

TEST(ThumbnailStrip, AMoveOfThreePointsDragsOnceAndShorterMovesAreClicks)
{
    StripHost host;
    const QList<ScreenshotItem> items = makeItems(3);
    host.strip->setItems(items);
    host.show();
    const QPoint start = host.cellCentre(1);

    // Under three points: a click.
    host.pointer.moveTo(start);
    host.pointer.press(start);
    host.pointer.moveTo(start + QPoint(2, 1));
    host.pointer.release(start + QPoint(2, 1));
    EXPECT_TRUE(host.dragStarts.isEmpty());
    ASSERT_EQ(host.selections.size(), 1);
    EXPECT_EQ(host.selections[0].first, items[1].id);

    // Three points: the item is dragged, once however far the pointer goes, and it is no click.
    host.selections.clear();
    host.pointer.press(start);
    host.pointer.moveTo(start + QPoint(3, 0));
    host.pointer.moveTo(start + QPoint(8, 2));
    host.pointer.moveTo(start + QPoint(20, 4));
    host.pointer.release(start + QPoint(20, 4));
    EXPECT_EQ(host.dragStarts, QList<QUuid>{items[1].id});
    EXPECT_TRUE(host.selections.isEmpty());
    EXPECT_FALSE(host.strip->cell(items[1].id)->hasStartedDrag);

    // A drag that cannot start tries again with the next movement.
    host.dragStarts.clear();
    host.dragStartResult = false;
    host.pointer.press(start);
    host.pointer.moveTo(start + QPoint(4, 0));
    host.pointer.moveTo(start + QPoint(5, 0));
    host.dragStartResult = true;
    host.pointer.moveTo(start + QPoint(6, 0));
    host.pointer.moveTo(start + QPoint(7, 0));
    EXPECT_EQ(host.dragStarts.size(), 3);
    // The island ends the drag-out while the button is still held: a further move may start
    // another.
    host.strip->setDraggingOut(true);
    host.strip->setDraggingOut(false);
    EXPECT_FALSE(host.strip->cell(items[1].id)->hasStartedDrag);
    host.pointer.moveTo(start + QPoint(9, 0));
    EXPECT_EQ(host.dragStarts.size(), 4);
    host.pointer.release(start + QPoint(9, 0));
}

TEST(ThumbnailStrip, BuildsCellsOnlyNearTheVisiblePartOfALongLibrary)
{
    StripHost host(IslandSize::xLarge);
    QImage thumbnail(280, 220, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkCyan);
    const QList<ScreenshotItem> items = makeItems(500);
    for (const ScreenshotItem& item : items)
        host.pictures.insert(item.id, thumbnail);
    host.strip->setItems(items);
    host.show();
    const auto [first, last] = host.strip->visibleRange();
    const int visible = last - first + 1;
    EXPECT_LE(visible, 8);
    EXPECT_LE(host.strip->builtCellCount(), visible + 2 * ThumbnailStrip::overscanCells);
    EXPECT_EQ(host.thumbnailRequests, host.strip->builtCellCount());

    // Scrolled through to the far end: each cell is built as it comes near, and the ones left
    // behind go.
    for (double offset = 0; offset < host.strip->maximumScrollOffset(); offset += 40) {
        host.strip->setScrollOffset(offset);
        host.strip->repaint();
        EXPECT_LE(host.strip->builtCellCount(), visible + 2 * ThumbnailStrip::overscanCells + 1);
    }
    host.strip->setScrollOffset(host.strip->maximumScrollOffset());
    host.strip->repaint();
    EXPECT_EQ(host.strip->visibleRange().second, 499);
    EXPECT_LE(host.thumbnailRequests, 500 + 2 * ThumbnailStrip::overscanCells);
    EXPECT_TRUE(host.strip->cell(items[499].id)->hasImage());
    EXPECT_EQ(host.strip->cell(items[0].id), nullptr);
}

// The strip tells which pictures it shows (the cells on screen, those a running scroll comes to
// rest on, and the two built beyond each) and which a scroll reaches next, so that only those are
// decoded; hidden, it keeps what it shows and reads nothing ahead.
TEST(ThumbnailStrip, TellsWhichPicturesItShowsAndWhichComeNext)
{
    StripHost host;
    const QList<ScreenshotItem> items = makeItems(60);
    const auto indexes = [&](const QList<QUuid>& ids) {
        QList<int> result;
        for (const QUuid& id : ids)
            result.append(int(
                std::find_if(items.cbegin(), items.cend(), [&](const ScreenshotItem& item) { return item.id == id; })
                - items.cbegin()));
        std::sort(result.begin(), result.end());
        return result;
    };
    const auto range = [](int from, int to) {
        QList<int> result;
        for (int index = std::max(0, from); index <= std::min(59, to); ++index)
            result.append(index);
        return result;
    };
    host.strip->setItems(items);
    host.strip->setSelectedItemIDs({items[0].id});
    host.strip->setSelectedItemID(items[0].id);
    host.show();
    const auto [first, last] = host.strip->visibleRange();
    const int visible = last - first + 1;
    const int aheadCells = std::max(ThumbnailStrip::minimumAheadCells, visible);
    const int overscan = ThumbnailStrip::overscanCells;
    ASSERT_EQ(first, 0);
    EXPECT_EQ(indexes(host.shownPictures), range(0, last + overscan));
    EXPECT_EQ(indexes(host.aheadPictures), range(last + overscan + 1, last + overscan + aheadCells));

    // The selection moves along: from the moment the row sets off, the cells where it comes to rest
    // are shown, and those beyond them on both sides come next.
    const int target = 20;
    host.strip->setSelectedItemIDs({items[target].id});
    host.strip->setSelectedItemID(items[target].id);
    ASSERT_TRUE(host.strip->isScrolling());
    EXPECT_TRUE(indexes(host.shownPictures).contains(target + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.strip->isScrolling(); }, 10000));
    host.strip->repaint();
    const auto [restFirst, restLast] = host.strip->visibleRange();
    // As many ahead as are in view (a cell cut at either end counts).
    const int restAhead = std::max(ThumbnailStrip::minimumAheadCells, restLast - restFirst + 1);
    ASSERT_GT(restFirst, overscan + restAhead) << "the test wants a row scrolled past the margin";
    EXPECT_EQ(indexes(host.shownPictures), range(restFirst - overscan, restLast + overscan));
    EXPECT_EQ(indexes(host.aheadPictures), range(restFirst - overscan - restAhead, restFirst - overscan - 1)
                                               + range(restLast + overscan + 1, restLast + overscan + restAhead));

    host.window.hide();
    EXPECT_EQ(indexes(host.shownPictures), range(restFirst - overscan, restLast + overscan));
    EXPECT_TRUE(host.aheadPictures.isEmpty());
}

TEST(ThumbnailStrip, KeepsThePrimarySelectionInTheMiddle)
{
    StripHost host(IslandSize::medium);
    QList<ScreenshotItem> items = makeItems(40);
    host.strip->setItems(items);
    host.strip->setSelectedItemID(items[20].id);
    host.strip->setSelectedItemIDs({items[20].id});
    // Coming on screen: there at once.
    host.show();
    const double middle = host.strip->width() / 2.0;
    EXPECT_NEAR(host.strip->cellRect(20).center().x(), middle, 0.5);

    // A new selection scrolls over with an animation.
    host.strip->setSelectedItemID(items[30].id);
    EXPECT_TRUE(host.strip->isScrolling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.strip->isScrolling(); }));
    EXPECT_NEAR(host.strip->cellRect(30).center().x(), middle, 0.5);

    // Near an end the row stops at its edge.
    host.strip->setSelectedItemID(items[0].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.strip->isScrolling(); }));
    EXPECT_EQ(host.strip->scrollOffset(), 0);

    // A new screenshot in front, selected: the row follows the new list at once.
    ScreenshotItem newest = makeItems(1).front();
    items.prepend(newest);
    host.strip->setSelectedItemID(items[11].id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.strip->isScrolling(); }));
    host.strip->setItems(items);
    EXPECT_FALSE(host.strip->isScrolling());
    EXPECT_NEAR(host.strip->cellRect(11).center().x(), middle, 0.5);

    // A primary selection that is not in the list scrolls nowhere.
    const double offset = host.strip->scrollOffset();
    host.strip->setSelectedItemID(QUuid::createUuid());
    EXPECT_FALSE(host.strip->isScrolling());
    EXPECT_EQ(host.strip->scrollOffset(), offset);
}

TEST(ThumbnailStrip, AnEmptyLibraryKeepsTheHeightAndTakesNoClicks)
{
    StripHost host;
    host.show();
    EXPECT_EQ(host.strip->height(), 26);
    EXPECT_TRUE(host.strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    host.pointer.click(host.pointer.inWindow(host.strip, QPointF(30, 13)));
    EXPECT_TRUE(host.selections.isEmpty());

    // One screenshot arrives: it fades in.
    const QList<ScreenshotItem> items = makeItems(1);
    host.strip->setItems(items);
    EXPECT_FALSE(host.strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    host.pointer.click(host.cellCentre(0));
    EXPECT_EQ(host.selections.size(), 1);
}

TEST(ThumbnailStrip, AThumbnailThatArrivesLaterReplacesTheEmptyWell)
{
    StripHost host;
    QList<ScreenshotItem> items = makeItems(2);
    host.strip->setItems(items);
    host.show();
    EXPECT_FALSE(host.strip->cell(items[0].id)->hasImage());
    QImage thumbnail(280, 220, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkMagenta);
    host.pictures.insert(items[0].id, thumbnail);
    const int requestsBefore = host.thumbnailRequests;
    host.strip->setItems(items);
    EXPECT_FALSE(host.strip->cell(items[0].id)->hasImage()) << "a new list is no new picture";
    host.strip->pictureChanged(items[0].id);
    EXPECT_TRUE(host.strip->cell(items[0].id)->hasImage());
    // Only the cell whose picture changed asked again.
    EXPECT_EQ(host.thumbnailRequests, requestsBefore + 1);
    EXPECT_EQ(host.strip->cell(items[0].id)->wellPixmap().deviceIndependentSize(), QSizeF(34, 16));
}

// Whatever changes while the row scrolls to a new selection (a thumbnail arrives, another burst of
// screenshots comes in, the selection moves on, the island's look or size changes), the row comes to
// rest with the primary selection wholly in view, in the middle as far as the ends allow.
TEST(ThumbnailStrip, TheSelectedCellComesToRestInViewWhateverChangesWhileTheRowScrolls)
{
    QImage picture(280, 175, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QHash<QUuid, QImage>* pictures = nullptr;
    const struct
    {
        const char* name;
        std::function<void(ThumbnailStrip& strip, QList<ScreenshotItem>& items)> change;
    } cases[] = {
        {"the selected item's thumbnail arrives",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>& items) {
             pictures->insert(items[0].id, picture);
             strip.pictureChanged(items[0].id);
         }},
        {"thumbnails of other items arrive one by one",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>& items) {
             for (int index : {5, 2, 9}) {
                 pictures->insert(items[index].id, picture);
                 strip.pictureChanged(items[index].id);
             }
         }},
        // As the island takes in a burst: the selection, then the list.
        {"another burst comes in and its newest is selected",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>& items) {
             const QList<ScreenshotItem> burst = makeItems(5);
             items = burst + items;
             strip.setSelectedItemIDs({items[0].id});
             strip.setSelectedItemID(items[0].id);
             strip.setItems(items);
         }},
        {"the list and then the selection change, as the island once told them",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>& items) {
             const QList<ScreenshotItem> burst = makeItems(8);
             items = burst + items;
             strip.setItems(items);
             strip.setSelectedItemIDs({items[0].id});
             strip.setSelectedItemID(items[0].id);
             pictures->insert(items[0].id, picture);
             strip.pictureChanged(items[0].id);
         }},
        {"the selection moves on",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>& items) {
             strip.setSelectedItemIDs({items[6].id});
             strip.setSelectedItemID(items[6].id);
         }},
        {"the palette changes",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>&) {
             strip.setTokens(IslandThemeTokens::forAppearance(IslandAppearanceStyle::dark, false));
         }},
        {"the island grows",
         [&](ThumbnailStrip& strip, QList<ScreenshotItem>&) {
             const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(IslandSize::large);
             strip.setMetrics(metrics);
             strip.resize(int(panelSide(IslandSize::large) - 2 * metrics.horizontalPadding), strip.height());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StripHost host;
        pictures = &host.pictures;
        QList<ScreenshotItem> items = makeItems(12);
        host.strip->setItems(items);
        host.strip->setSelectedItemIDs({items[11].id});
        host.strip->setSelectedItemID(items[11].id);
        host.show();
        ASSERT_GT(host.strip->scrollOffset(), 0);
        // A click on the newest: the row sets off towards it.
        host.strip->setSelectedItemIDs({items[0].id});
        host.strip->setSelectedItemID(items[0].id);
        ASSERT_TRUE(host.strip->isScrolling());
        c.change(*host.strip, items);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host.strip->isScrolling(); }, 10000));
        host.strip->repaint();
        EXPECT_TRUE(selectedCellRestsInView(*host.strip));
    }
}

// Bursts of screenshots taken in at once by the island, each followed by its thumbnails arriving one
// by one: the newest is selected and its cell shows its picture wholly, at the start of the row.
TEST(IslandStrip, AfterEachBurstTheNewestCellShowsWhollyInView)
{
    IslandContentFixture fixture;
    fixture.library.settings.setMaxHistory(50);
    fixture.addSampleScreenshot(QStringLiteral("Screenshot 2026-12-14 at 10.42.17.png"));
    fixture.controller->show(std::nullopt);
    const ThumbnailStrip& strip = *fixture.root().thumbnailStrip();
    int shot = 0;
    for (const IslandContentFixture::Look& look : {IslandContentFixture::light, IslandContentFixture::dark}) {
        fixture.setLook(look);
        for (const int count : {3, 5, 8}) {
            const QString name = QStringLiteral("strip-after-burst-%1-%2").arg(count).arg(QLatin1String(look.name));
            SCOPED_TRACE(name.toStdString());
            QColor newest;
            {
                const ScreenshotStore::ChangeBatch batch(fixture.store());
                for (int i = 0; i < count; ++i) {
                    newest = QColor::fromHsv((shot * 47) % 360, 200, 210);
                    const QString path =
                        fixture.library.makeImage(QStringLiteral("burst-%1.png").arg(shot++), QSize(1440, 900), newest);
                    fixture.store().ingestScreenshot(path, std::nullopt);
                }
            }
            fixture.store().waitForThumbnailRendering();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isScrolling() && everyCellInViewHasAPicture(strip); }));
            const QImage image = fixture.grab();
            ASSERT_TRUE(image.save(IslandContentFixture::renderPath(name)));
            ASSERT_EQ(strip.items().first().id, fixture.store().selectedItemID());
            EXPECT_TRUE(selectedCellRestsInView(strip));
            // The picture across the newest cell's well, where the panel shows the cell.
            const QRectF cell = strip.cellRect(0);
            const QPoint centre = strip.mapTo(&fixture.panel(), cell.center().toPoint());
            for (const int dx : {-8, 0, 8}) {
                const QColor seen = image.pixelColor(centre + QPoint(dx, 0));
                EXPECT_LE(std::max({std::abs(seen.red() - newest.red()), std::abs(seen.green() - newest.green()),
                                    std::abs(seen.blue() - newest.blue())}),
                          24)
                    << "at " << dx << ": " << seen.name().toStdString() << " for " << newest.name().toStdString();
            }
        }
    }
}

// A hundred screenshots, each of its own colour, and the island's strip stepped through all of them
// with the arrow key, as a user looks back through the history: wherever the row comes to rest,
// every cell in view shows its own screenshot, as the panel draws it; each of those pictures was
// decoded before the step began (read ahead), and the library never keeps more than a few dozen.
TEST(IslandStrip, SteppingThroughAHundredScreenshotsShowsEachCellsOwnPicture)
{
    IslandContentFixture fixture;
    fixture.library.settings.setMaxHistory(100);
    constexpr int count = 100;
    // Neighbours far apart in hue, so a cell showing another's picture does not pass for its own.
    const auto colorOf = [](int shot) { return QColor::fromHsv(shot * 137 % 360, 210, 220).toRgb(); };
    QHash<QString, QColor> colors;
    {
        const ScreenshotStore::ChangeBatch batch(fixture.store());
        for (int shot = 0; shot < count; ++shot) {
            const QString path = fixture.library.makeImage(
                QStringLiteral("shot-%1.png").arg(shot, 3, 10, QLatin1Char('0')), QSize(640, 400), colorOf(shot));
            colors.insert(path, colorOf(shot));
            ASSERT_TRUE(fixture.store().ingestScreenshot(path, std::nullopt));
        }
    }
    fixture.controller->show(std::nullopt);
    ThumbnailStrip& strip = *fixture.root().thumbnailStrip();
    ThumbnailCache& thumbnails = fixture.store().thumbnails();
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };

    for (int step = 0; step < count; ++step) {
        SCOPED_TRACE(step);
        if (step > 0) {
            // What is decoded once everything asked for so far is in.
            fixture.store().waitForThumbnailRendering();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QSet<QUuid> decodedBefore;
            for (const ScreenshotItem& item : fixture.store().items())
                if (thumbnails.state(item.id) == ThumbnailCache::State::ready)
                    decodedBefore.insert(item.id);
            ASSERT_TRUE(fixture.controller->handleArrowShortcut(+1, false));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isScrolling(); }, 10000));
            strip.repaint();
            const auto [first, last] = strip.visibleRange();
            for (int index = first; index <= last; ++index)
                EXPECT_TRUE(decodedBefore.contains(strip.items()[index].id))
                    << "cell " << index << " came into view before its picture was decoded";
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return everyCellInViewHasAPicture(strip); }, 10000));
        EXPECT_LE(thumbnails.keptCount(), ThumbnailCache::capacity);
        ASSERT_EQ(strip.items().at(step).id, fixture.store().selectedItemID());

        const QImage panel = fixture.grab();
        const auto [first, last] = strip.visibleRange();
        for (int index = first; index <= last; ++index) {
            const QRectF cell = strip.cellRect(index);
            // Cells cut by the row's faded ends are not looked at.
            if (cell.left() < strip.width() * ThumbnailStrip::fadeFraction
                || cell.right() > strip.width() * (1 - ThumbnailStrip::fadeFraction))
                continue;
            const QColor own = colors.value(strip.items()[index].fileURL);
            const QColor seen = panel.pixelColor(strip.mapTo(&fixture.panel(), cell.center().toPoint()));
            EXPECT_LE(distance(seen, own), 40)
                << "cell " << index << " shows " << seen.name().toStdString() << " for " << own.name().toStdString();
            for (int other = std::max(0, index - 3); other <= std::min(count - 1, index + 3); ++other)
                if (other != index)
                    EXPECT_LT(distance(seen, own), distance(seen, colors.value(strip.items()[other].fileURL)))
                        << "cell " << index << " shows cell " << other << "'s picture";
        }
        if (step == count / 2)
            ASSERT_TRUE(panel.save(IslandContentFixture::renderPath(QStringLiteral("strip-stepped-to-the-middle"))));
    }
}
