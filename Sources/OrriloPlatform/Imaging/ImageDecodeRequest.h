#pragma once

#include <QSize>
#include <functional>
#include <optional>

// What a decoder is asked for: the size to decode at and the bounds it must stay within.
struct ImageDecodeRequest
{
    // Scale to fit within this size (aspect ratio kept, never enlarged); none: the full image.
    std::optional<QSize> boundingPixels;
    // The largest decoded image in bytes (four per pixel); a larger image is not decoded at all.
    qint64 allocationLimitBytes = 0;
    // Asked now and then during a long decode; true abandons it, and the decode gives none.
    std::function<bool()> shouldAbandon;

    bool abandoned() const { return shouldAbandon && shouldAbandon(); }
    // The largest pixel count a decoded image may have.
    qint64 pixelLimit() const { return allocationLimitBytes / 4; }
};
