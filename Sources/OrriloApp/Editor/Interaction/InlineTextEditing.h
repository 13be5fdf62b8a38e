#pragma once

#include "Editor/Geometry/AnnotationBounds.h"
#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorTextStyle.h"
#include "Editor/Text/EditorTextLayout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class EditorState;

// Typing text annotations into a box on the canvas: arming a new box at a point of the image,
// opening a text annotation for editing, committing the typed text (creating, updating or removing
// an annotation, with one undo step) and cancelling. Also the canvas frames of the box and of the
// floating text bar placed against it. Points given as fractions are of the image's size from its
// top-left corner; frames are canvas points.
class InlineTextEditing
{
public:
    static constexpr double defaultBoxWidthPoints = 250;
    static constexpr double minimumEditorWidth = 80;
    static constexpr double minimumEditorHeight = 34;

    explicit InlineTextEditing(EditorState& state);

    // Opens a new box at a point already clamped with clampedTextNormalized().
    void beginInlineText(const QPointF& point);
    // Opens a text annotation for editing; any other annotation is ignored.
    void beginInlineTextEditing(EditorAnnotation annotation);
    // Writes the open box's text into the annotations and closes it; with `finalizeTool` the
    // editor also returns to selection mode.
    void commitInlineTextIfNeeded(bool finalizeTool);
    void cancelInlineText();
    QPointF clampedTextNormalized(const QPointF& point);
    // The box being edited, else the selected text annotation's box grown by 4; none without either.
    std::optional<QRectF> currentTextTargetRect(const QRectF& imageRect, const QSizeF& canvasSize);

    // The open box's frame: its top-left corner on the anchor, its width from the edited width or
    // 250 image points (at least 80), its height from the text. A text too long to lay out at once
    // is laid out over the next turns of the event loop, and the box grows to its height as it is.
    QRectF inlineTextEditorFrame(const QPointF& anchor, const QRectF& imageRect, const QSizeF& canvasSize);
    double inlineTextEditorHeight(double width, const QRectF& imageRect);
    // The floating text bar's frame, placed above (else below) the current text target.
    std::optional<QRectF> floatingTextMenuFrame(const QRectF& imageRect, const QSizeF& canvasSize);

private:
    AnnotationBounds allowedRange();
    double defaultBoxWidth();
    void scheduleFocus();
    // Lays out the next slice of a text too long for one, on a later turn of the event loop.
    void scheduleMeasuring();
    void measureMore();
    // Hands the box's layout to the canvas for the text just committed in `style`.
    void keepLayoutFor(const QString& text, const EditorTextStyle& style);

    EditorState& m_state;
    // The latest measurement: the box, the text bar and the pointer ask for the same height many
    // times per key.
    struct Measurement
    {
        QString text;
        EditorTextStyle style;
        double width = 0;
        double height = 0;
    };
    std::optional<Measurement> m_lastMeasurement;
    struct KeptLayout
    {
        QFont font;
        EditorTextAlignment alignment;
        double width = 0;
        double scale = 1;
        std::unique_ptr<EditorTextLayout> layout;
    };
    std::unique_ptr<KeptLayout> m_layout;
    // A timer, not a queued call: input and timers get their turn between two slices.
    QTimer m_measuring;
};
