/*
 * Runs the inline text box. beginInlineText opens an empty box at a normalized anchor and
 * beginInlineTextEditing opens one over an existing text annotation. commitInlineTextIfNeeded
 * turns the box's value into a new, updated or removed annotation, then closes the box with
 * cancelInlineText. The box's state (anchor, value, width, edited ID, focus) lives in EditorState,
 * while this class keeps only a reusable text layout and the last height measured with it. That
 * layout lays out long text in slices of 2048 on a zero-interval timer and is handed to
 * TextLayoutCache on commit, and the floating text bar is placed by the open box or the selected
 * text.
 */
#include "Editor/Interaction/InlineTextEditing.h"

#include "Editor/Geometry/RectGeometry.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "Editor/State/EditorState.h"
#include "Editor/Text/EditorTextLayout.h"
#include "Editor/Text/TextAnnotationLayout.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "Editor/Text/TextLayoutCache.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumDefaultWidth = 0.08;
constexpr double maximumDefaultWidth = 0.7;
constexpr double unreadableDefaultWidth = 0.25;
// A stored width this small counts as none.
constexpr double minimumStoredWidth = 0.0001;
// The selected text's rectangle is grown by this many points on every side before the text bar is
// placed by it.
constexpr double targetSlack = 4;
// The floating text bar: its size, its distance from the text and the canvas edges.
constexpr double menuHalfWidth = 260;
constexpr double menuHalfHeight = 22;
// The bar's centre stays at least 268 points from each side of the canvas, which is 8 more than
// its half width.
constexpr double menuSideLimit = 268;
constexpr double menuGap = 16;
constexpr double menuTopLimit = 30;
constexpr double menuBottomMargin = 8;
// Below this display scale the editor falls back to its minimum width rather than scaling the
// default width.
constexpr double minimumDisplayScale = 0.01;
// How much of a long text one slice of laying out takes, between the window's events (a few
// milliseconds' work).
constexpr qsizetype measuringSlice = 2048;

// Measured in place of the value while the box is empty, so an empty box still has a height.
QString editorPlaceholderText() { return QStringLiteral("Add text"); }

// Whether committing would leave the annotation exactly as it is.
bool sameText(const EditorAnnotation& a, const EditorAnnotation& b)
{
    // Compares only the fields that a commit writes; the ID, tool and fill are copied from the
    // edited annotation unchanged.
    return a.start == b.start && a.end == b.end && a.color == b.color && a.lineWidth == b.lineWidth && a.text == b.text
           && a.textStyle == b.textStyle;
}

} // namespace

AnnotationBounds InlineTextEditing::allowedRange()
{
    if (!m_state.backgroundEnabled())
        return {};
    // With the background on, text may be placed out into the canvas padding around the image.
    return AnnotationBounds::widened(true, m_state.canvasPadding(), m_state.imagePointSize());
}

double InlineTextEditing::defaultBoxWidth()
{
    const std::optional<QSizeF> size = m_state.imagePointSize();
    // The negated comparison also sends a NaN width to the fallback value.
    if (!size || !(size->width() > 0))
        return unreadableDefaultWidth;
    // A default of D points on an image W points wide gives D/W; e.g. 300 points on a 1000-point
    // image gives 0.3, and 300 on a 200-point image gives 1.5, capped to 0.7.
    return std::clamp(defaultBoxWidthPoints / size->width(), minimumDefaultWidth, maximumDefaultWidth);
}

QPointF InlineTextEditing::clampedTextNormalized(const QPointF& point) { return allowedRange().clamped(point); }

InlineTextEditing::InlineTextEditing(EditorState& state) : m_state(state)
{
    // A single shot with zero interval runs each slice after the events already waiting, one slice
    // per turn of the event loop.
    m_measuring.setSingleShot(true);
    m_measuring.setInterval(0);
    QObject::connect(&m_measuring, &QTimer::timeout, &m_state, [this] { measureMore(); });
}

// The lambda captures the state rather than this and uses it as the context object, so the call is
// dropped if the state is destroyed first.
void InlineTextEditing::scheduleFocus()
{
    // The box appears once the anchor is published; it takes the focus on the next turn, unless it
    // has closed meanwhile.
    QTimer::singleShot(0, &m_state, [state = &m_state] {
        if (state->inlineTextAnchor())
            state->setInlineTextFocused(true);
    });
}

void InlineTextEditing::beginInlineText(const QPointF& point)
{
    m_state.textMove().endTextMoveSession(QStringLiteral("beginInlineText"));
    // Any box already open is committed first, without resetting the tool, so its text is kept
    // rather than lost.
    commitInlineTextIfNeeded(false);
    m_state.setEditingTextAnnotationID(std::nullopt);
    // Incremented each time a box opens, on both opening paths.
    m_state.setInlineTextSelectAllToken(m_state.inlineTextSelectAllToken() + 1);
    // No stored width means the default box width applies.
    m_state.setInlineTextWidthNormalized(std::nullopt);
    m_state.setInlineTextAnchor(point);
    m_state.setInlineTextValue(QString());
    m_state.log(QStringLiteral("inline text armed at ") + QString::asprintf("%.3f,%.3f", point.x(), point.y()));
    scheduleFocus();
}

void InlineTextEditing::beginInlineTextEditing(EditorAnnotation annotation)
{
    // Only text annotations can be opened in the box; any other tool is ignored.
    if (annotation.tool != EditorTool::text)
        return;
    m_state.textMove().endTextMoveSession(QStringLiteral("beginInlineTextEditing"));
    commitInlineTextIfNeeded(false);
    m_state.setEditingTextAnnotationID(annotation.id);
    m_state.setInlineTextSelectAllToken(m_state.inlineTextSelectAllToken() + 1);
    m_state.setInlineTextAnchor(annotation.start);
    const double width = std::abs(annotation.end.x() - annotation.start.x());
    // A stored width under 0.0001 of the image counts as none, so the default width applies
    // instead.
    m_state.setInlineTextWidthNormalized(width > minimumStoredWidth ? std::optional<double>(width) : std::nullopt);
    m_state.setInlineTextValue(annotation.text.value_or(QString()));
    if (annotation.textStyle)
        m_state.setInlineTextDraftStyle(*annotation.textStyle);
    m_state.setSelectedColor(annotation.color);
    m_state.selection().selectAnnotation(annotation);
    m_state.log(QStringLiteral("inline text edit ") + annotation.label());
    scheduleFocus();
}

void InlineTextEditing::commitInlineTextIfNeeded(bool finalizeTool)
{
    const std::optional<QPointF> anchor = m_state.inlineTextAnchor();
    if (!anchor)
        return;
    const QString text = m_state.inlineTextValue().trimmed();
    // The right edge is clamped into the allowed range; e.g. anchor x 0.8 with width 0.3 reaches
    // 1.1, which is clamped to the range's right limit.
    const double width = m_state.inlineTextWidthNormalized().value_or(defaultBoxWidth());
    const double right = allowedRange().clampedX(anchor->x() + width);
    const EditorTextStyle style = m_state.inlineTextDraftStyle();

    const std::optional<qsizetype> editedIndex = m_state.editingTextAnnotationID()
                                                     ? m_state.indexOfAnnotation(*m_state.editingTextAnnotationID())
                                                     : std::nullopt;
    // If the edited annotation is no longer in the list, its ID finds no index and non-empty text
    // is added as a new annotation instead.
    if (editedIndex) {
        const EditorAnnotation edited = m_state.annotations()[*editedIndex];
        if (!text.isEmpty()) {
            EditorAnnotation updated = edited;
            updated.start = *anchor;
            updated.end = QPointF(right, anchor->y());
            updated.color = m_state.selectedColor();
            updated.lineWidth = style.fontSize;
            updated.text = text;
            updated.textStyle = style;
            // An edit that changes nothing records no undo step.
            if (!sameText(updated, edited)) {
                m_state.pushUndoSnapshot();
                m_state.replaceAnnotation(*editedIndex, updated);
            }
            keepLayoutFor(text, style);
            m_state.log(QStringLiteral("updated ") + updated.label());
            m_state.selection().selectAnnotation(updated);
        } else {
            // Clearing the text of an edited annotation deletes it, under one undo step.
            m_state.pushUndoSnapshot();
            QList<EditorAnnotation> annotations = m_state.annotations();
            annotations.removeAt(*editedIndex);
            m_state.setAnnotations(annotations);
            m_state.log(QStringLiteral("removed empty edited text ") + edited.label());
            m_state.selection().clearSelectedAnnotation();
        }
    } else if (!text.isEmpty()) {
        EditorAnnotation created;
        created.tool = EditorTool::text;
        created.start = *anchor;
        created.end = QPointF(right, anchor->y());
        created.color = m_state.selectedColor();
        created.lineWidth = style.fontSize;
        created.text = text;
        created.textStyle = style;
        created.fillEnabled = false;
        created.fillOpacity = 0;
        m_state.addAnnotation(created);
        keepLayoutFor(text, style);
        m_state.log(QStringLiteral("created ") + created.label());
        m_state.selection().selectAnnotation(created);
    }
    // The box closes on every path, including when nothing was typed.
    cancelInlineText();
    // True returns the editor to the select tool with the arrow cursor.
    if (finalizeTool) {
        m_state.log(QStringLiteral("tool reset after inline text"));
        m_state.setTool(std::nullopt);
        m_state.requestCursor(Qt::ArrowCursor);
    }
}

void InlineTextEditing::keepLayoutFor(const QString& text, const EditorTextStyle& style)
{
    // The box's layout holds the typed text as the canvas shows it: given the committed text, it is
    // the layout the canvas would make for the new annotation, mostly laid out already.
    if (!m_layout)
        return;
    // Ownership moves to the cache, so the next measurement builds a fresh layout, and the cached
    // height is dropped with it.
    std::unique_ptr<KeptLayout> kept = std::move(m_layout);
    m_lastMeasurement.reset();
    kept->layout->setText(style.preparedText(text));
    QFont font = kept->font;
    // The cached font takes the strike-out setting from the annotation font built from the same
    // style.
    font.setStrikeOut(TextAnnotationLayout::font(style).strikeOut());
    TextLayoutCache::keep(std::move(kept->layout), font, kept->alignment, kept->width, kept->scale);
}

void InlineTextEditing::cancelInlineText()
{
    // Logs only when a box was open or held text.
    if (m_state.inlineTextAnchor() || !m_state.inlineTextValue().isEmpty())
        m_state.log(QStringLiteral("inline text canceled"));
    m_state.setEditingTextAnnotationID(std::nullopt);
    m_state.setInlineTextWidthNormalized(std::nullopt);
    m_state.setInlineTextAnchor(std::nullopt);
    m_state.setInlineTextValue(QString());
    m_state.setInlineTextFocused(false);
}

std::optional<QRectF> InlineTextEditing::currentTextTargetRect(const QRectF& imageRect, const QSizeF& canvasSize)
{
    // An open box wins over a selected text annotation.
    if (const std::optional<QPointF> anchor = m_state.inlineTextAnchor())
        return inlineTextEditorFrame(*anchor, imageRect, canvasSize);
    const std::optional<qsizetype> index = m_state.selectedTextAnnotationIndex();
    if (!index)
        return std::nullopt;
    const EditorAnnotation text = m_state.annotations()[*index];
    // The normalized start is mapped into canvas points through the image rectangle; e.g. start
    // (0.5,0.25) in an image rect at (100,50) sized 400×200 gives (300,100).
    const QPointF origin(imageRect.left() + text.start.x() * imageRect.width(),
                         imageRect.top() + text.start.y() * imageRect.height());
    const QRectF box(origin, m_state.measuredTextLayoutSize(text, imageRect));
    return RectGeometry::standardized(RectGeometry::grownBy(box, targetSlack, targetSlack));
}

QRectF InlineTextEditing::inlineTextEditorFrame(const QPointF& anchor, const QRectF& imageRect, const QSizeF&)
{
    const QPointF origin(imageRect.left() + anchor.x() * imageRect.width(),
                         imageRect.top() + anchor.y() * imageRect.height());
    // The width is the default in image points scaled by the display scale, with
    // minimumEditorWidth as its floor; e.g. a 2000×1000 image shown 1000×500 has scale 0.5, so the
    // default is halved. A stored normalized width overrides this.
    double width = defaultBoxWidthPoints;
    if (RectGeometry::hasArea(imageRect)) {
        const std::optional<QSizeF> imageSize = m_state.imagePointSize();
        if (imageSize && imageSize->width() > 0 && imageSize->height() > 0) {
            const double scale =
                std::min(imageRect.width() / imageSize->width(), imageRect.height() / imageSize->height());
            width = scale < minimumDisplayScale ? minimumEditorWidth
                                                : std::max(defaultBoxWidthPoints * scale, minimumEditorWidth);
        }
    }
    if (const std::optional<double> stored = m_state.inlineTextWidthNormalized(); stored && *stored > 0)
        width = std::max(*stored * imageRect.width(), minimumEditorWidth);
    return QRectF(origin, QSizeF(width, inlineTextEditorHeight(width, imageRect)));
}

double InlineTextEditing::inlineTextEditorHeight(double width, const QRectF& imageRect)
{
    const EditorTextStyle style = m_state.previewScaledTextStyle(m_state.inlineTextDraftStyle(), imageRect);
    const QString value = m_state.inlineTextValue();
    const QString text = value.isEmpty() ? editorPlaceholderText() : style.preparedText(value);
    // The same width, style and text as last time reuse the cached height without laying out
    // again.
    if (m_lastMeasurement && m_lastMeasurement->width == width && m_lastMeasurement->style == style
        && m_lastMeasurement->text == text)
        return m_lastMeasurement->height;
    // Typed text is laid out in image points and shown at the display scale, as committed text is;
    // the placeholder is shown in the scaled font itself.
    const EditorTextStyle own = m_state.inlineTextDraftStyle();
    const bool typed = !value.isEmpty();
    const QFont font = EditorState::font(typed ? own : style);
    const double scale = typed ? TextBoxMetrics::layoutScale(own, style) : 1;
    // Typing changes the text a key at a time: the kept layout lays out again only the lines a key
    // can move. A long paste is laid out a slice at a time between the window's events, its height
    // reckoned from what is laid out until the rest is.
    if (!m_layout || m_layout->font != font || m_layout->alignment != style.alignment || m_layout->width != width
        || m_layout->scale != scale)
        m_layout.reset(
            new KeptLayout{font, style.alignment, width, scale,
                           std::make_unique<EditorTextLayout>(QString(), font, style.alignment, width, scale)});
    // Only the first slice is laid out now; the height stays partial until measureMore finishes
    // the rest.
    m_layout->layout->setText(text, measuringSlice);
    // Never below minimumEditorHeight, even for a short or empty layout.
    const double height = std::max(m_layout->layout->height(), minimumEditorHeight);
    m_lastMeasurement = Measurement{text, style, width, height};
    if (!m_layout->layout->isComplete())
        scheduleMeasuring();
    return height;
}

void InlineTextEditing::scheduleMeasuring()
{
    // Further requests while the timer is pending do not start it again, so they share one shot.
    if (!m_measuring.isActive())
        m_measuring.start();
}

void InlineTextEditing::measureMore()
{
    // A closed box needs no height.
    if (!m_layout || m_layout->layout->isComplete() || !m_state.inlineTextAnchor())
        return;
    m_layout->layout->continueLayout(measuringSlice);
    // The cached height is updated only if it belongs to the text laid out here; otherwise it is
    // dropped so the next query measures again.
    if (m_lastMeasurement && m_lastMeasurement->text == m_layout->layout->text())
        m_lastMeasurement->height = std::max(m_layout->layout->height(), minimumEditorHeight);
    else
        m_lastMeasurement.reset();
    if (!m_layout->layout->isComplete())
        scheduleMeasuring();
    // The box takes its new height.
    m_state.inlineTextSession().markChanged();
}

std::optional<QRectF> InlineTextEditing::floatingTextMenuFrame(const QRectF& imageRect, const QSizeF& canvasSize)
{
    const std::optional<QRectF> target = currentTextTargetRect(imageRect, canvasSize);
    if (!target)
        return std::nullopt;
    // The bar's centre x follows the target but is kept between 268 and the canvas width minus
    // 268.
    const double centreX = std::min(std::max(target->center().x(), menuSideLimit), canvasSize.width() - menuSideLimit);
    const double top = target->top() - menuGap - menuHalfHeight;
    // The bar goes above the target when its centre would sit lower than 30 points from the top;
    // e.g. a target top of 100 gives a centre at 62, a bar spanning 40 to 84. A target top of 50
    // gives 12, so the bar goes 38 points below the target's bottom instead, capped at 30 points
    // above the canvas bottom.
    const double centreY = top > menuTopLimit ? top
                                              : std::min(target->bottom() + menuGap + menuHalfHeight,
                                                         canvasSize.height() - menuHalfHeight - menuBottomMargin);
    return QRectF(centreX - menuHalfWidth, centreY - menuHalfHeight, 2 * menuHalfWidth, 2 * menuHalfHeight);
}
