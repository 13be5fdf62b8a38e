#pragma once

// The kind of drag in progress on an annotation.
enum class AnnotationEditMode { move, resize };
