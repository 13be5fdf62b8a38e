#pragma once

#include "Editor/Model/EditorAnnotation.h"

class EditorState;

// The editor window's own clipboard of one annotation: copy, paste with a growing diagonal offset,
// and delete. Never the system's clipboard, never shared between windows. Each command answers
// whether it did anything, so a key that has nothing to act on continues its normal delivery.
class AnnotationClipboard
{
public:
    static constexpr double pasteStep = 0.016;
    static constexpr int maximumPasteSteps = 14;

    explicit AnnotationClipboard(EditorState& state) : m_state(state) {}

    bool copySelectedAnnotation();
    bool pasteCopiedAnnotation();
    bool deleteSelectedAnnotation();
    // A copy with a new id moved by (dx, dy) image fractions, each point clamped into its bounds on
    // its own (an annotation pushed against an edge is narrowed, not shifted back).
    EditorAnnotation offsetAnnotationCopy(const EditorAnnotation& annotation, double dx, double dy);

private:
    EditorState& m_state;
};
