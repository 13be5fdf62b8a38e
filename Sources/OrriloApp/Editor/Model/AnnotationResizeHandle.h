#pragma once

// The handle of the selected annotation that a resize drag holds.
enum class AnnotationResizeHandle {
    // The bottom-right corner of a rectangle, ellipse or crop rectangle.
    defaultHandle,
    textTopLeading,
    textTopTrailing,
    textBottomLeading,
    textBottomTrailing,
    lineStart,
    lineEnd,
};
