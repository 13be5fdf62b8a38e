/*
 * Table-driven tests of ScreenshotSelection drive it with scripted clicks, modifier clicks and
 * arrow moves over five generated ids. They then read back the selected set, the primary id and
 * the anchor as letters. SelectionFixture owns both the ids and the selection: its run method
 * turns each script word into a select or moveSelection call, and its letter helpers map ids back
 * to A to E so the expectations stay readable. The other tests cover the fallback when nothing is
 * selected, the repair after the anchor's item leaves the list, and that each assignment emits
 * both change signals.
 */
#include "Services/ScreenshotSelection.h"

#include <gtest/gtest.h>

namespace {

// Five items A (newest, index 0) to E (oldest), A selected as after its ingest; ids only, no files.
struct SelectionFixture
{
    // List order is the order the selection sees, so index 0 is A and each later letter is one
    // index higher.
    QList<QUuid> ids;
    ScreenshotSelection selection;

    // Each case builds its own fixture, so the ids are fresh uuids and no case sees another's
    // state.
    SelectionFixture()
    {
        for (int i = 0; i < 5; ++i)
            ids.append(QUuid::createUuid());
        selection.setItemIDs(ids);
        selection.selectOnly(ids.first());
    }

    // Maps 'A'..'E' to indices 0..4 by subtraction; a letter past 'E' would be out of range for
    // at().
    QUuid id(char letter) const { return ids.at(letter - 'A'); }

    // A missing id shows as "-" and an id not among the five as "?", so an empty primary or a
    // foreign id appears in a failed comparison.
    QString letterOf(const std::optional<QUuid>& id) const
    {
        if (!id)
            return QStringLiteral("-");
        const qsizetype index = ids.indexOf(*id);
        return index < 0 ? QStringLiteral("?") : QString(QLatin1Char(char('A' + index)));
    }

    QString lettersOf(const QList<QUuid>& list) const
    {
        QString letters;
        for (const QUuid& candidate : list)
            letters += letterOf(candidate);
        return letters;
    }

    // Walks ids rather than the selected set so the letters come out in list order; a set holding
    // D, A and B prints "ABD" whatever order the set iterates in.
    QString selectedSet() const
    {
        QList<QUuid> selected;
        for (const QUuid& candidate : ids)
            if (selection.selectedItemIDs().contains(candidate))
                selected.append(candidate);
        return lettersOf(selected);
    }

    // "click B", "shift D", "cmd C", "cmdshift E", "move +1", "extend -1"; moves append their result.
    QString run(const QStringList& operations)
    {
        QString results;
        for (const QString& operation : operations) {
            // Operations are "verb letter" or "verb delta"; parts[1] is read unchecked, so every
            // operation needs its second word.
            const QStringList parts = operation.split(QLatin1Char(' '));
            const QString verb = parts[0];
            if (verb == QLatin1String("move") || verb == QLatin1String("extend")) {
                // A positive delta steps toward higher indices (A to B) and a negative one toward
                // lower; with extend the anchor stays put and the range grows or shrinks from it,
                // e.g. click B, extend 1 twice gives BCD.
                const bool changed = selection.moveSelection(parts[1].toInt(), verb == QLatin1String("extend"));
                // T means moveSelection reported a change and F that it did not; "move 1" at E,
                // the last item, appends F.
                results += changed ? QLatin1Char('T') : QLatin1Char('F');
                continue;
            }
            // Verbs are matched by substring, so "cmdshift" sets both Control and Shift, while
            // "click" sets none and acts as a plain click.
            Qt::KeyboardModifiers modifiers;
            if (verb.contains(QLatin1String("shift")))
                modifiers |= Qt::ShiftModifier;
            if (verb.contains(QLatin1String("cmd")))
                modifiers |= Qt::ControlModifier;
            if (verb == QLatin1String("option"))
                modifiers |= Qt::AltModifier;
            // Only the first character of the second word is used as the letter.
            selection.select(id(parts[1].at(0).toLatin1()), modifiers);
        }
        return results;
    }
};

} // namespace

TEST(ScreenshotSelection, ClicksRangesTogglesAndArrowMoves)
{
    // Each case starts from A alone selected; set lists the selected letters in list order, and
    // "-" means no primary or anchor. Worked cases: "shift D, shift B" re-ranges from anchor A and
    // leaves AB; "cmd A, shift C" has no anchor left, so C alone is selected and becomes the
    // anchor; "cmd C" twice removes C again but leaves the anchor on C.
    const struct
    {
        QStringList operations;
        QString set;
        QString primary;
        QString anchor;
        // Holds one T or F per move or extend, in order, and stays empty for scripts with neither.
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
    // SCOPED_TRACE prints the script, so a failure names its case.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.operations.join(QStringLiteral(", ")).toStdString());
        SelectionFixture fixture;
        // run performs the operations, so its result is checked first and the state checks that
        // follow read the final state.
        EXPECT_EQ(fixture.run(testCase.operations), testCase.moveResults);
        EXPECT_EQ(fixture.selectedSet(), testCase.set);
        EXPECT_EQ(fixture.letterOf(fixture.selection.selectedItemID()), testCase.primary);
        EXPECT_EQ(fixture.letterOf(fixture.selection.selectionAnchorID()), testCase.anchor);
    }
}

TEST(ScreenshotSelection, DerivedSelectionFallsBackToTheFirstItem)
{
    SelectionFixture fixture;
    // "cmd A" toggles off the only selected item and leaves the set empty, yet selectedItem and
    // selectedItems still yield A, the first item.
    fixture.run({QStringLiteral("cmd A")});
    EXPECT_EQ(fixture.letterOf(fixture.selection.selectedItem()), QStringLiteral("A"));
    EXPECT_EQ(fixture.lettersOf(fixture.selection.selectedItems()), QStringLiteral("A"));

    // With something selected the fallback no longer applies: B clicked and D toggled on give
    // exactly BD.
    fixture.run({QStringLiteral("click B"), QStringLiteral("cmd D")});
    EXPECT_EQ(fixture.lettersOf(fixture.selection.selectedItems()), QStringLiteral("BD"));

    // A selection never given item ids has no first item to fall back on; neither a move nor a
    // shift-select of an id it does not hold gives it a primary.
    ScreenshotSelection empty;
    EXPECT_FALSE(empty.selectedItem().has_value());
    EXPECT_TRUE(empty.selectedItems().isEmpty());
    EXPECT_FALSE(empty.moveSelection(1, false));
    empty.select(fixture.id('B'), Qt::ShiftModifier);
    EXPECT_FALSE(empty.selectedItemID().has_value());
}

TEST(ScreenshotSelection, RepairAfterTheAnchorLeftMovesItToThePrimary)
{
    SelectionFixture fixture;
    // Click A then shift C gives ABC with primary C and anchor A.
    fixture.run({QStringLiteral("click A"), QStringLiteral("shift C")});
    // A leaves the library, as a move to the Trash takes it out.
    fixture.selection.deselect(fixture.id('A'));
    // The list drops A before normalizeSelection runs, so the repair sees the anchor gone; the
    // expectation is that the anchor moves onto the primary C while B and C stay selected.
    fixture.selection.setItemIDs(fixture.ids.mid(1));
    fixture.selection.normalizeSelection(std::nullopt, true);
    EXPECT_EQ(fixture.selectedSet(), QStringLiteral("BC"));
    EXPECT_EQ(fixture.letterOf(fixture.selection.selectedItemID()), QStringLiteral("C"));
    EXPECT_EQ(fixture.letterOf(fixture.selection.selectionAnchorID()), QStringLiteral("C"));
}

TEST(ScreenshotSelection, EveryAssignmentIsAnnounced)
{
    SelectionFixture fixture;
    int primaryAnnouncements = 0;
    int setAnnouncements = 0;
    // The fixture's constructor ran before these connections, so its own selectOnly is not
    // counted.
    QObject::connect(&fixture.selection, &ScreenshotSelection::selectedItemIDChanged,
                     [&](const std::optional<QUuid>&) { ++primaryAnnouncements; });
    QObject::connect(&fixture.selection, &ScreenshotSelection::selectedItemIDsChanged,
                     [&](const QSet<QUuid>&) { ++setAnnouncements; });
    // Selecting the item that is already the only selection still announces both.
    fixture.run({QStringLiteral("click A")});
    EXPECT_EQ(primaryAnnouncements, 1);
    EXPECT_EQ(setAnnouncements, 1);
}
