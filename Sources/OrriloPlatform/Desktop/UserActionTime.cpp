/*
 * Keeps the latest nonzero X timestamp of the user's actions and a running count of presses, in
 * atomics that any thread may touch.
 */
#include "OrriloPlatform/Desktop/UserActionTime.h"

#include "OrriloPlatform/Desktop/X11Connection.h"

#include <atomic>

namespace UserActionTime {

namespace {

// 0 (the protocol's "current time") stands for none.
std::atomic<xcb_timestamp_t> latestTime{XCB_CURRENT_TIME};
std::atomic<uint64_t> presses{0};

} // namespace

void note(xcb_timestamp_t time)
{
    if (time == XCB_CURRENT_TIME)
        return;
    const xcb_timestamp_t known = latestTime.load();
    // The first nonzero time is taken as it is; after that only a later one replaces it, so an
    // event delivered late does not move the time back.
    if (known == XCB_CURRENT_TIME || X11Connection::isLater(time, known))
        latestTime.store(time);
}

void notePress(xcb_timestamp_t time)
{
    ++presses;
    note(time);
}

uint64_t pressCount() { return presses.load(); }

std::optional<xcb_timestamp_t> latest()
{
    const xcb_timestamp_t time = latestTime.load();
    return time == XCB_CURRENT_TIME ? std::nullopt : std::optional<xcb_timestamp_t>(time);
}

} // namespace UserActionTime
