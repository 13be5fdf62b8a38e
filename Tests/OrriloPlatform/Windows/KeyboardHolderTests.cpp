/*
 * Drives KeyboardHolder::decide, which maps a situation and its circumstances to a decision,
 * through a table of cases with no windows involved. The helpers below each copy a Circumstances,
 * set one flag and return it, so they nest and a row reads as the facts that hold, innermost
 * first. Each Decision pairs the holder that should get the keyboard with the kind of request to
 * make for it, and both halves are compared.
 */
#include "OrriloPlatform/Windows/KeyboardHolder.h"

#include <gtest/gtest.h>

namespace {

using KeyboardHolder::Circumstances;
using KeyboardHolder::Decision;
using KeyboardHolder::Holder;
using KeyboardHolder::Request;
using KeyboardHolder::Situation;

// The default leaves the pointer off the island, which the "pointer elsewhere" and "pointer off
// the island" rows rely on.
Circumstances islandShown(bool pointerRestsOnIsland = false)
{
    Circumstances circumstances;
    circumstances.islandShown = true;
    circumstances.pointerRestsOnIsland = pointerRestsOnIsland;
    return circumstances;
}

// Taking the argument by value lets calls wrap one another:
// anotherWindowAsked(closedWithKeyboard(islandShown(true))) sets three flags on top of the island
// being shown under the pointer.
Circumstances closedWithKeyboard(Circumstances circumstances)
{
    circumstances.closedWindowHeldKeyboard = true;
    return circumstances;
}

Circumstances anotherWindowAsked(Circumstances circumstances)
{
    circumstances.anotherWindowAskedMeanwhile = true;
    return circumstances;
}

Circumstances keptElsewhere(Circumstances circumstances)
{
    circumstances.keptElsewhere = true;
    return circumstances;
}

} // namespace

// Each situation that may move the keyboard, and who holds it after: the island only where the user
// is at it (the pointer moved there or rests there as Orrilo's window that held the keyboard goes),
// the window the user opened, every popover however it opened, and another program once the user
// went there. Requests where nothing of the user's reached the application are dated now, as an
// older date would be turned down.
TEST(KeyboardHolder, DecidesTheHolderForEachSituation)
{
    // unchanged means nothing is asked of the window system. island and islandKept differ only in
    // the request: islandKept is expected where the island takes over from a closed window that
    // held the keyboard (windowClosed or previewClosed with the pointer on or off the island).
    const Decision unchanged{Holder::unchanged, Request::none};
    const Decision island{Holder::island, Request::now};
    const Decision islandKept{Holder::island, Request::nowAndKept};
    const struct
    {
        const char* name;
        // The same situation can lead to different holders, so the circumstances decide:
        // windowClosed goes to the island, the window before or nowhere depending on the pointer,
        // whether the closed window held the keyboard and whether another window asked meanwhile.
        Situation situation;
        // A row's {} is a default-built Circumstances, used for the rows with no island.
        // keptElsewhere blocks a new screenshot from taking the keyboard but not the pointer
        // moving onto the island.
        Circumstances circumstances;
        Decision expected;
    } rows[] = {
        {"new screenshot", Situation::newScreenshotShown, islandShown(), island},
        {"new screenshot under the pointer", Situation::newScreenshotShown, islandShown(true), island},
        {"new screenshot while the onboarding holds it", Situation::newScreenshotShown, keptElsewhere(islandShown()),
         unchanged},
        {"pointer moved onto the island", Situation::pointerMovedOntoIsland, islandShown(true), island},
        {"pointer moved onto the island while the onboarding holds it", Situation::pointerMovedOntoIsland,
         keptElsewhere(islandShown(true)), island},
        {"pointer moved where no island shows", Situation::pointerMovedOntoIsland, {}, unchanged},
        {"pointer still while a window opened or closed over it", Situation::pointerStillOnIsland, islandShown(true),
         unchanged},
        {"window opened by the user",
         Situation::windowOpenedByUser,
         islandShown(true),
         {Holder::openedWindow, Request::userAction}},
        {"window that held it closed, pointer on the island", Situation::windowClosed,
         closedWithKeyboard(islandShown(true)), islandKept},
        {"window that held it closed, pointer elsewhere",
         Situation::windowClosed,
         closedWithKeyboard(islandShown()),
         {Holder::windowBefore, Request::now}},
        {"window that held it closed, no island",
         Situation::windowClosed,
         closedWithKeyboard({}),
         {Holder::windowBefore, Request::now}},
        {"window that did not hold it closed, pointer on the island", Situation::windowClosed, islandShown(true),
         unchanged},
        {"window that held it closed opening another (a popover's card), pointer on the island",
         Situation::windowClosed, anotherWindowAsked(closedWithKeyboard(islandShown(true))), unchanged},
        {"window that held it closed opening another, no island", Situation::windowClosed,
         anotherWindowAsked(closedWithKeyboard({})), unchanged},
        {"popover opened", Situation::popoverOpened, {}, {Holder::openedWindow, Request::now}},
        {"popover opened over the island",
         Situation::popoverOpened,
         islandShown(true),
         {Holder::openedWindow, Request::now}},
        {"preview opened", Situation::previewOpened, islandShown(true), {Holder::openedWindow, Request::userAction}},
        {"preview closed, pointer off the island", Situation::previewClosed, closedWithKeyboard(islandShown()),
         islandKept},
        {"preview closed, no island",
         Situation::previewClosed,
         closedWithKeyboard({}),
         {Holder::windowBefore, Request::now}},
        {"preview closed without the keyboard", Situation::previewClosed, islandShown(true), unchanged},
        {"preview closed opening another window", Situation::previewClosed,
         anotherWindowAsked(closedWithKeyboard(islandShown(true))), unchanged},
        {"another program used", Situation::otherProgramUsed, islandShown(true), {Holder::otherProgram, Request::none}},
    };
    // EXPECT rather than ASSERT lets every row run after a failure, and SCOPED_TRACE adds the
    // row's name to each message.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Decision decision = KeyboardHolder::decide(row.situation, row.circumstances);
        // The enums are compared as ints, so a mismatch prints plain numbers without needing a
        // printer for each enum type.
        EXPECT_EQ(int(decision.holder), int(row.expected.holder));
        EXPECT_EQ(int(decision.request), int(row.expected.request));
    }
}
