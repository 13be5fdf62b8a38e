#pragma once

#include <cstddef>
#include <cstdint>
#include <xcb/xcb.h>

// XInput 2's pointer and key events as the protocol lays them out, up to the pointer's place on the
// root window; libxcb's binding of XInput is not among the build's packages. Crossings share the
// layout but for `detail` (their source device, mode and detail there). xcb hands the events on with
// the full sequence number after their first 32 bytes.
namespace XInputEvents {

struct DeviceEvent
{
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t device;
    xcb_timestamp_t time;
    // The key's code or the button's number.
    uint32_t detail;
    xcb_window_t root;
    xcb_window_t event;
    xcb_window_t child;
    uint32_t fullSequence;
    // 16.16 fixed point.
    int32_t rootX;
    int32_t rootY;
};
static_assert(offsetof(DeviceEvent, rootX) == 36);

constexpr uint16_t keyPress = 2;
constexpr uint16_t keyRelease = 3;
constexpr uint16_t buttonPress = 4;
constexpr uint16_t buttonRelease = 5;
constexpr uint16_t motion = 6;
constexpr uint16_t enter = 7;
constexpr uint16_t leave = 8;

} // namespace XInputEvents
