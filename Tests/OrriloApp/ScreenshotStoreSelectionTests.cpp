/*
 * Drives ScreenshotStore's selection through a fixture of five ingested images, checking the
 * selected set, the primary selected item and the range anchor after scripted clicks, modifier
 * clicks and arrow moves. run() turns short text commands into select calls with keyboard
 * modifiers or into moveSelection calls. The helper lookups map items back to their file base
 * names, so expectations read as letters in store order. Further tests cover the derived
 * selectedItem and selectedItems, an empty store, and how the selection is repaired when the
 * anchor item is trashed.
 */
#include "LibraryFixture.h"

#include <gtest/gtest.h>

namespace {

// Five items, A newest (index 0) to E oldest; A is selected after the ingest.
struct SelectionFixture : LibraryFixture
{
    SelectionFixture()
    {
        // The files must exist before makeStore; they are written and ingested in the same order,
        // E to A, so A is added last.
        for (const char* name : {"E", "D", "C", "B", "A"})
            makeImage(QLatin1String(name) + QStringLiteral(".png"));
        ScreenshotStore& created = makeStore();
        for (const char* name : {"E", "D", "C", "B", "A"})
            created.ingestScreenshot(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"),
                                     std::nullopt);
    }

    // Linear search by base name; it throws when no item matches, so a wrong letter fails the test
    // instead of returning a bad reference.
    const ScreenshotItem& item(char letter) const
    {
        for (const ScreenshotItem& candidate : store->items())
            if (QFileInfo(candidate.fileURL).baseName() == QString(QLatin1Char(letter)))
                return candidate;
        throw std::runtime_error("no such item");
    }

    // Gives - for no id and ? for an id no item has, so a stale id is visible in the expectations.
    QString letterOf(const std::optional<QUuid>& id) const
    {
        if (!id)
            return QStringLiteral("-");
        for (const ScreenshotItem& candidate : store->items())
            if (candidate.id == *id)
                return QFileInfo(candidate.fileURL).baseName();
        return QStringLiteral("?");
    }

    // Letters come in store order, A to E, whatever order the ids were selected in, so expected
    // sets are written in that order.
    QString selectedSet() const
    {
        QString letters;
        for (const ScreenshotItem& candidate : store->items())
            if (store->selectedItemIDs().contains(candidate.id))
                letters += QFileInfo(candidate.fileURL).baseName();
        return letters;
    }

    // "click B", "shift D", "cmd C", "cmdshift E", "move +1", "extend -1"; moves append their result.
    QString run(const QStringList& operations)
    {
        QString results;
        for (const QString& operation : operations) {
            const QStringList parts = operation.split(QLatin1Char(' '));
            const QString verb = parts[0];
            if (verb == QLatin1String("move") || verb == QLatin1String("extend")) {
                // The operand is a signed step; extend asks the store to grow the range instead of
                // moving. The returned flag says whether the selection changed and is recorded as
                // T or F.
                const bool changed = store->moveSelection(parts[1].toInt(), verb == QLatin1String("extend"));
                results += changed ? QLatin1Char('T') : QLatin1Char('F');
                continue;
            }
            // cmd maps to Control. Because contains is used, cmdshift sets both Shift and Control,
            // while option must be the whole verb and sets Alt.
            Qt::KeyboardModifiers modifiers;
            if (verb.contains(QLatin1String("shift")))
                modifiers |= Qt::ShiftModifier;
            if (verb.contains(QLatin1String("cmd")))
                modifiers |= Qt::ControlModifier;
            if (verb == QLatin1String("option"))
                modifiers |= Qt::AltModifier;
            // Only the first character of the operand is used as the item letter.
            store->select(item(parts[1].at(0).toLatin1()), modifiers);
        }
        return results;
    }
};

} // namespace

TEST(ScreenshotStoreSelection, ClicksRangesTogglesAndArrowMoves)
{
    // Each case starts from a new fixture with A selected. A plain or option click replaces the
    // set and resets primary and anchor to the item. Shift selects from the anchor to the clicked
    // item, replacing the previous range; with nothing selected, it anchors at the clicked item.
    // Cmd toggles one item and moves the anchor to it even when toggling it off, and the primary
    // then falls back to a remaining item.
    const struct
    {
        QStringList operations;
        // Selected letters in store order; empty when nothing is selected.
        QString set;
        QString primary;
        QString anchor;
        // One T or F per move or extend, in order.
        QString moveResults;
    } cases[] = {
        {{}, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), {}},
        {{QStringLiteral("cmd A"), QStringLiteral("cmd C"), QStringLiteral("click B")},
         QStringLiteral("B"),
         QStringLiteral("B"),
         QStringLiteral("B"),
         {}},
        {{QStringLiteral("option B")}, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("B"), {}},
        {{QStringLiteral("shift D")}, QStringLiteral("ABCD"), QStringLiteral("D"), QStringLiteral("A"), {}},
        {{QStringLiteral("shift D"), QStringLiteral("shift B")},
         QStringLiteral("AB"),
         QStringLiteral("B"),
         QStringLiteral("A"),
         {}},
        {{QStringLiteral("shift B"), QStringLiteral("cmdshift E")},
         QStringLiteral("ABCDE"),
         QStringLiteral("E"),
         QStringLiteral("A"),
         {}},
        {{QStringLiteral("cmd A"), QStringLiteral("shift C")},
         QStringLiteral("C"),
         QStringLiteral("C"),
         QStringLiteral("C"),
         {}},
        {{QStringLiteral("cmd A")}, QString(), QStringLiteral("-"), QStringLiteral("-"), {}},
        {{QStringLiteral("cmd C")}, QStringLiteral("AC"), QStringLiteral("C"), QStringLiteral("C"), {}},
        {{QStringLiteral("cmd C"), QStringLiteral("cmd C")},
         QStringLiteral("A"),
         QStringLiteral("A"),
         QStringLiteral("C"),
         {}},
        {{QStringLiteral("click E"), QStringLiteral("move 1")},
         QStringLiteral("E"),
         QStringLiteral("E"),
         QStringLiteral("E"),
         QStringLiteral("F")},
        {{QStringLiteral("move -1")},
         QStringLiteral("A"),
         QStringLiteral("A"),
         QStringLiteral("A"),
         QStringLiteral("F")},
        {{QStringLiteral("click C"), QStringLiteral("move 0")},
         QStringLiteral("C"),
         QStringLiteral("C"),
         QStringLiteral("C"),
         QStringLiteral("F")},
        {{QStringLiteral("cmd A"), QStringLiteral("move 1")},
         QStringLiteral("B"),
         QStringLiteral("B"),
         QStringLiteral("B"),
         QStringLiteral("T")},
        {{QStringLiteral("cmd A"), QStringLiteral("move -1")},
         QStringLiteral("A"),
         QStringLiteral("A"),
         QStringLiteral("A"),
         QStringLiteral("T")},
        {{QStringLiteral("click B"), QStringLiteral("extend 1"), QStringLiteral("extend 1")},
         QStringLiteral("BCD"),
         QStringLiteral("D"),
         QStringLiteral("B"),
         QStringLiteral("TT")},
        {{QStringLiteral("click B"), QStringLiteral("extend 1"), QStringLiteral("extend 1"),
          QStringLiteral("extend -1")},
         QStringLiteral("BC"),
         QStringLiteral("C"),
         QStringLiteral("B"),
         QStringLiteral("TTT")},
        {{QStringLiteral("click C"), QStringLiteral("extend -1")},
         QStringLiteral("BC"),
         QStringLiteral("B"),
         QStringLiteral("C"),
         QStringLiteral("T")},
    };
    // Move cases: moving past either end or by 0 returns F. With nothing selected, +1 lands on B
    // and -1 on A, both T. Extending from B by 1 twice gives BCD with primary D and anchor B, and
    // extending back by -1 gives BC.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.operations.join(QStringLiteral(", ")).toStdString());
        SelectionFixture fixture;
        EXPECT_EQ(fixture.run(testCase.operations), testCase.moveResults);
        EXPECT_EQ(fixture.selectedSet(), testCase.set);
        EXPECT_EQ(fixture.letterOf(fixture.store->selectedItemID()), testCase.primary);
        EXPECT_EQ(fixture.letterOf(fixture.store->selectionAnchorID()), testCase.anchor);
    }
}

TEST(ScreenshotStoreSelection, DerivedSelectionFallsBackToTheFirstItem)
{
    SelectionFixture fixture;
    // Toggling A off empties the selection, yet selectedItem falls back to the first item, A, and
    // selectedItems holds just it.
    fixture.run({QStringLiteral("cmd A")});
    ASSERT_TRUE(fixture.store->selectedItem().has_value());
    EXPECT_EQ(QFileInfo(fixture.store->selectedItem()->fileURL).baseName(), QStringLiteral("A"));
    ASSERT_EQ(fixture.store->selectedItems().size(), 1);

    // A click on B then cmd on D yields two items, listed in store order.
    fixture.run({QStringLiteral("click B"), QStringLiteral("cmd D")});
    QStringList names;
    for (const ScreenshotItem& item : fixture.store->selectedItems())
        names.append(QFileInfo(item.fileURL).baseName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("B"), QStringLiteral("D")}));

    // A library with no images, giving an empty store.
    LibraryFixture empty;
    ScreenshotStore& store = empty.makeStore();
    EXPECT_FALSE(store.selectedItem().has_value());
    EXPECT_TRUE(store.selectedItems().isEmpty());
    EXPECT_FALSE(store.moveSelection(1, false));
    // Selecting an item from another store, even with Shift, leaves no selected id here.
    store.select(fixture.item('B'), Qt::ShiftModifier);
    EXPECT_FALSE(store.selectedItemID().has_value());
}

TEST(ScreenshotStoreSelection, RepairAfterTheAnchorLeftMovesItToThePrimary)
{
    SelectionFixture fixture;
    // Anchor A with the range A to C, primary C.
    fixture.run({QStringLiteral("click A"), QStringLiteral("shift C")});
    // Trashing the anchor item drops it from the set, and the anchor moves to the primary, C.
    fixture.store->moveToTrash(fixture.item('A'));
    EXPECT_EQ(fixture.selectedSet(), QStringLiteral("BC"));
    EXPECT_EQ(fixture.letterOf(fixture.store->selectedItemID()), QStringLiteral("C"));
    EXPECT_EQ(fixture.letterOf(fixture.store->selectionAnchorID()), QStringLiteral("C"));
}
