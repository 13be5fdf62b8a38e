/*
 * Implements one editor window's state object. Every part's stored notice is funnelled into a
 * single changed() signal, and the event-monitor tokens are deleted with the editor or when its
 * content goes. Real changes of tool, stroke width, fill or background run handlers, which turn a
 * style change into an edit of the selected annotation, pushing an undo snapshot first, and close
 * toolbar popovers that no longer apply. Values the views show are derived on demand from the
 * parts, and ending inline text or a text move is forwarded to the families that own those
 * operations.
 */
#include "Editor/State/EditorState.h"

#include "Editor/Commands/AnnotationClipboard.h"
#include "Editor/Commands/CropCommand.h"
#include "Editor/Commands/EditorKeyboardShortcuts.h"
#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/CanvasZoom.h"
#include "Editor/Interaction/DrawingGesture.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/Interaction/TextMoveSessionHandler.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Editor/Model/EditorColors.h"

#include <QFileInfo>

#include <cmath>

// Members initialise in declaration order, so the parts exist before the operation families, which
// receive a reference to this state while it is still being built.
EditorState::EditorState(const QString& fileURL, EditorServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_writeCheck(ScreenshotWriteCheck::recordedAt(fileURL)),
      m_document(fileURL), m_drawingGesture(std::make_unique<DrawingGesture>(*this)),
      m_moveResize(std::make_unique<AnnotationMoveResize>(*this)),
      m_textMove(std::make_unique<TextMoveSessionHandler>(*this)),
      m_selection(std::make_unique<EditorSelection>(*this)), m_inlineText(std::make_unique<InlineTextEditing>(*this)),
      m_zoom(std::make_unique<CanvasZoom>(*this)), m_clipboard(std::make_unique<AnnotationClipboard>(*this)),
      m_crop(std::make_unique<CropCommand>(*this)),
      m_keyboardShortcuts(std::make_unique<EditorKeyboardShortcuts>(*this))
{
    // Any part storing a value marks m_anyPart, which turns the marks into one changed() per
    // event-loop turn.
    for (EditorStatePart* part : parts())
        connect(part, &EditorStatePart::stored, &m_anyPart, &EditorStatePart::markChanged);
    connect(&m_anyPart, &EditorStatePart::changed, this, &EditorState::changed);
    m_saveMessageTask.setSingleShot(true);
    m_saveMessageTask.setTimerType(Qt::PreciseTimer);
    m_saveMessageTask.setInterval(saveMessageMilliseconds);
    connect(&m_saveMessageTask, &QTimer::timeout, this, [this] { m_panels.setSaveMessage(std::nullopt); });
}

// QPointer reads null for a token already deleted elsewhere, and deleting null does nothing, so
// each token is deleted at most once here.
EditorState::~EditorState()
{
    // A monitor outliving its editor would act on a state that is gone.
    for (MonitorToken* token : monitorTokens())
        delete token->data();
}

const QList<QColor>& EditorState::palette() { return EditorColors::palette(); }

const QStringList& EditorState::textFontChoices()
{
    static const QStringList fonts{
        QStringLiteral("SF Pro Text"), QStringLiteral("SF Pro Display"), QStringLiteral("Helvetica Neue"),
        QStringLiteral("Arial"),       QStringLiteral("Avenir Next"),    QStringLiteral("Times New Roman"),
        QStringLiteral("Georgia"),     QStringLiteral("Menlo"),          QStringLiteral("Courier New"),
        QStringLiteral("Futura"),
    };
    return fonts;
}

const QList<double>& EditorState::textSizeChoices()
{
    static const QList<double> sizes{12, 14, 16, 18, 20, 24, 28, 32, 40, 48, 64, 80, 96, 120, 144, 180, 240};
    return sizes;
}

QList<EditorStatePart*> EditorState::parts()
{
    // These are the parts whose stored signal the constructor connects; a part left out here would
    // never reach changed().
    return {&m_document, &m_toolStyle, &m_inlineTextSession, &m_interaction, &m_viewport, &m_panels};
}

QList<EditorState::MonitorToken*> EditorState::monitorTokens()
{
    return {&m_keyboardMonitor,           &m_trackpadPanMonitor,  &m_localMouseDraggedMonitor,
            &m_globalMouseDraggedMonitor, &m_localMouseUpMonitor, &m_globalMouseUpMonitor};
}

void EditorState::clearRedoStack()
{
    // The history is changed in place, bypassing assign(), so this marks the document itself, and
    // only when something was actually removed.
    if (m_document.redoStack().isEmpty())
        return;
    m_document.redoStack().clear();
    m_document.markChanged();
}

void EditorState::log(const QString& message) const { m_services.logger.log(message); }

void EditorState::setMonitor(MonitorToken& field, QObject* token)
{
    // The same token means no change and no announcement. Replacing a token does not delete the
    // previous one; handleDisappear deletes each token before clearing it.
    if (field.data() == token)
        return;
    field = token;
    markChanged();
}

std::optional<qsizetype> EditorState::indexOfAnnotation(const QUuid& id) const
{
    // A linear scan that returns the first match. It returns none when the ID is gone, for
    // instance a selection whose annotation was deleted.
    for (qsizetype index = 0; index < m_document.annotations().size(); ++index)
        if (m_document.annotations().at(index).id == id)
            return index;
    return std::nullopt;
}

void EditorState::replaceAnnotation(qsizetype index, const EditorAnnotation& annotation)
{
    // Works on a copy and stores the whole list, so the document announces the edit; index must
    // lie within the list.
    QList<EditorAnnotation> annotations = m_document.annotations();
    annotations[index] = annotation;
    setAnnotations(annotations);
}

// Values with change handlers

void EditorState::setTool(std::optional<EditorTool> tool)
{
    if (m_interaction.setTool(tool))
        toolDidChange();
}

void EditorState::setLineWidth(double width)
{
    if (m_toolStyle.setLineWidth(width))
        lineWidthDidChange();
}

void EditorState::setShapeFillEnabled(bool enabled)
{
    if (m_toolStyle.setShapeFillEnabled(enabled))
        shapeFillEnabledDidChange();
}

void EditorState::setShapeFillOpacity(double opacity)
{
    if (m_toolStyle.setShapeFillOpacity(opacity))
        shapeFillOpacityDidChange();
}

void EditorState::setSelectedAnnotationID(std::optional<QUuid> id)
{
    if (m_interaction.setSelectedAnnotationID(id))
        syncToolbarContextPopovers();
}

void EditorState::setSelectedAnnotationIDs(const QSet<QUuid>& ids)
{
    if (m_interaction.setSelectedAnnotationIDs(ids))
        syncToolbarContextPopovers();
}

void EditorState::setCanvasDragGestureActive(bool active)
{
    // Only the switch from active to inactive, with no text move running, force-ends a move or
    // resize the gesture left open; starting a gesture does nothing more.
    if (m_interaction.setCanvasDragGestureActive(active) && !active && !m_interaction.textMoveSession())
        m_moveResize->forceEndStaleAnnotationInteractionIfNeeded(QStringLiteral("gesture cancellation"));
}

void EditorState::setBackgroundEnabled(bool enabled)
{
    if (m_document.setBackgroundEnabled(enabled))
        backgroundEnabledDidChange();
}

void EditorState::setBackgroundAutoStyleEnabled(bool enabled)
{
    if (m_document.setBackgroundAutoStyleEnabled(enabled))
        backgroundAutoStyleEnabledDidChange();
}

void EditorState::toolDidChange()
{
    log(QStringLiteral("tool -> ")
        + (m_interaction.tool() ? toRawValue(*m_interaction.tool()) : QStringLiteral("none")));
    // A running text move is ended before anything else reacts to the new tool.
    if (m_interaction.textMoveSession())
        endTextMoveSession(QStringLiteral("toolChange"));
    if (m_interaction.tool() != EditorTool::pen)
        setDraftPenPoints({});
    // Leaving the text tool commits an open box without finalising the tool and resets the cursor.
    // Choosing it shows the cross only while the pointer is over the image and no box is open.
    if (m_interaction.tool() != EditorTool::text) {
        commitInlineTextIfNeeded(false);
        emit cursorRequested(Qt::ArrowCursor);
    } else if (m_interaction.hoverPointInImageNormalized() && !m_inlineTextSession.anchor()) {
        emit cursorRequested(Qt::CrossCursor);
    }
    // Runs last, so the thickness popover is judged against the new tool.
    syncToolbarContextPopovers();
}

void EditorState::lineWidthDidChange()
{
    const double width = m_toolStyle.lineWidth();
    // The width is remembered for the stroke tools whenever their properties are shown, even when
    // nothing is selected.
    if (const auto propertyTool = activePropertyTool(); propertyTool && EditorTools::isStrokeTool(*propertyTool))
        setStrokeToolLineWidth(width);
    const std::optional<qsizetype> index = selectedAnnotationIndex();
    if (!index)
        return;
    const EditorAnnotation& selected = m_document.annotations().at(*index);
    // Only a selected stroke annotation whose width differs by more than 0.001 is edited.
    if (!EditorTools::isStrokeTool(selected.tool) || !(std::abs(selected.lineWidth - width) > 0.001))
        return;
    // One snapshot for a whole slider drag.
    if (!m_interaction.isAdjustingLineWidth()) {
        // Outside a slider drag, each width change is its own undo step.
        pushUndoSnapshot();
    } else if (!m_interaction.capturedLineWidthUndoForCurrentDrag()) {
        // Within a drag only the first change pushes a snapshot. Widths 5, 6 and 7 push one
        // snapshot at 5, so one undo returns to the width before the drag.
        pushUndoSnapshot();
        setCapturedLineWidthUndoForCurrentDrag(true);
    }
    EditorAnnotation updated = m_document.annotations().at(*index);
    updated.lineWidth = width;
    replaceAnnotation(*index, updated);
    log(QStringLiteral("line width set ") + QString::asprintf("%.2f", width) + QStringLiteral(" for ")
        + updated.label());
}

void EditorState::shapeFillEnabledDidChange()
{
    const bool enabled = m_toolStyle.shapeFillEnabled();
    const std::optional<qsizetype> index = selectedAnnotationIndex();
    // Nothing to do unless a shape annotation is selected and its fill flag differs.
    if (!index || !EditorTools::isShapeTool(m_document.annotations().at(*index).tool)
        || m_document.annotations().at(*index).fillEnabled == enabled)
        return;
    pushUndoSnapshot();
    EditorAnnotation updated = m_document.annotations().at(*index);
    updated.fillEnabled = enabled;
    // Enabling also gives the annotation the current opacity; disabling keeps its old opacity.
    if (enabled)
        updated.fillOpacity = m_toolStyle.shapeFillOpacity();
    replaceAnnotation(*index, updated);
    log(QStringLiteral("fill ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
        + QStringLiteral(" for ") + updated.label());
}

void EditorState::shapeFillOpacityDidChange()
{
    const double opacity = m_toolStyle.shapeFillOpacity();
    const std::optional<qsizetype> index = selectedAnnotationIndex();
    if (!index)
        return;
    const EditorAnnotation& selected = m_document.annotations().at(*index);
    // Opacity edits apply only to a filled shape, and unlike line width each change pushes its own
    // snapshot.
    if (!EditorTools::isShapeTool(selected.tool) || !selected.fillEnabled
        || !(std::abs(selected.fillOpacity - opacity) > 0.001))
        return;
    pushUndoSnapshot();
    EditorAnnotation updated = m_document.annotations().at(*index);
    updated.fillOpacity = opacity;
    replaceAnnotation(*index, updated);
    log(QStringLiteral("fill opacity set ") + QString::asprintf("%.2f", opacity) + QStringLiteral(" for ")
        + updated.label());
}

void EditorState::backgroundEnabledDidChange()
{
    if (m_document.backgroundEnabled())
        applyAutomaticBackgroundStyleIfNeeded();
}

void EditorState::backgroundAutoStyleEnabledDidChange()
{
    if (!m_document.backgroundAutoStyleEnabled())
        return;
    // If the background was already on, this setter does nothing, so the next line is what applies
    // the style in that case.
    setBackgroundEnabled(true);
    applyAutomaticBackgroundStyleIfNeeded();
}

// Derived values

std::optional<qsizetype> EditorState::selectedAnnotationIndex() const
{
    // Returns none both when nothing is selected and when the selected ID is no longer in the
    // list.
    if (const std::optional<QUuid> id = m_interaction.selectedAnnotationID())
        return indexOfAnnotation(*id);
    return std::nullopt;
}

std::optional<EditorAnnotation> EditorState::selectedAnnotation() const
{
    if (const auto index = selectedAnnotationIndex())
        return m_document.annotations().at(*index);
    return std::nullopt;
}

std::optional<EditorTool> EditorState::activePropertyTool() const
{
    // The order is the active tool first, then none for a multiple selection, then the single
    // selected annotation's tool. For example, no tool and two selected annotations give none,
    // which hides the thickness and fill controls.
    if (m_interaction.tool())
        return m_interaction.tool();
    if (m_interaction.selectedAnnotationIDs().size() > 1)
        return std::nullopt;
    if (const auto selected = selectedAnnotation())
        return selected->tool;
    return std::nullopt;
}

bool EditorState::showToolbarThicknessControl() const
{
    const auto tool = activePropertyTool();
    return tool && EditorTools::isStrokeTool(*tool);
}

bool EditorState::showsShapeFillControls() const
{
    const auto tool = activePropertyTool();
    return tool && EditorTools::isShapeTool(*tool);
}

ShapeFillPreset EditorState::activeShapeFillPreset() const
{
    if (!m_toolStyle.shapeFillEnabled())
        return ShapeFillPreset::noFill;
    // Opacity 0.95 or more counts as a full fill: 0.95 gives fill, 0.5 gives transparent.
    return m_toolStyle.shapeFillOpacity() >= 0.95 ? ShapeFillPreset::fill : ShapeFillPreset::transparent;
}

bool EditorState::isOutlineRectangleToolSelected() const
{
    return m_interaction.tool() == EditorTool::rectangle && !m_toolStyle.shapeFillEnabled();
}

bool EditorState::isFilledRectangleToolSelected() const
{
    return m_interaction.tool() == EditorTool::rectangle && m_toolStyle.shapeFillEnabled();
}

bool EditorState::shouldShowTextControls() const
{
    return m_interaction.tool() == EditorTool::text || m_inlineTextSession.anchor().has_value()
           || selectedTextAnnotationIndex().has_value();
}

QString EditorState::zoomPercentageLabel() const
{
    // Rounded to a whole percent: zoom 1.234 shows 123%, 0.5 shows 50%.
    return QString::number(qint64(std::round(m_viewport.canvasZoom() * 100))) + QLatin1Char('%');
}

const EditorBackgroundPreset& EditorState::selectedBackgroundPreset() const
{
    return EditorBackgroundPreset::withID(m_document.selectedBackgroundPresetID());
}

QList<QColor> EditorState::resolvedBackgroundColors(const EditorBackgroundPreset& preset)
{
    return preset.resolvedColors();
}

// Services of the views

void EditorState::flashSaveMessage(const QString& message)
{
    // Stopping and restarting the timer measures the 1300 ms from the latest call: two calls 1 s
    // apart hide the text 1.3 s after the second.
    m_saveMessageTask.stop();
    m_panels.setSaveMessage(message);
    m_saveMessageTask.start();
}

void EditorState::syncToolbarContextPopovers()
{
    // While the thickness control stays, nothing closes. Otherwise the popover and both drag flags
    // reset, so the next slider drag records its own undo step.
    if (showToolbarThicknessControl())
        return;
    setShowThicknessPopover(false);
    setAdjustingLineWidth(false);
    setCapturedLineWidthUndoForCurrentDrag(false);
}

void EditorState::handleAppear()
{
    log(QStringLiteral("editor opened for ") + QFileInfo(m_document.fileURL()).fileName() + QStringLiteral(" | log=")
        + m_services.logger.logFilePath() + QStringLiteral(" | fallback=") + m_services.logger.fallbackLogFilePath());
    // The automatic style is applied on appearing only when the background is already on.
    if (m_document.backgroundEnabled())
        applyAutomaticBackgroundStyleIfNeeded();
    // The monitors are installed only when the editor's creator provided the function.
    if (m_services.installEventMonitors)
        m_services.installEventMonitors(*this);
}

void EditorState::handleDisappear()
{
    endTextMoveSession(QStringLiteral("onDisappear"));
    for (MonitorToken* token : monitorTokens()) {
        // Tokens already null are skipped. The others are deleted, then cleared through setMonitor
        // so that changed() reports their removal.
        if (!*token)
            continue;
        delete token->data();
        setMonitor(*token, nullptr);
    }
    emit cursorRequested(Qt::ArrowCursor);
}

void EditorState::toggleBackgroundInspector()
{
    const bool opening = !m_panels.showBackgroundInspector();
    setShowBackgroundInspector(opening);
    if (!opening)
        return;
    // When the background was off, enabling it already applies the style through its handler. The
    // next line applies it again either way, which covers a background that was already on.
    if (!m_document.backgroundEnabled())
        setBackgroundEnabled(true);
    applyAutomaticBackgroundStyleIfNeeded();
}

// Interactions the handlers end

bool EditorState::endTextMoveSession(const QString& reason) { return m_textMove->endTextMoveSession(reason); }

void EditorState::cancelInlineText() { m_inlineText->cancelInlineText(); }

void EditorState::commitInlineTextIfNeeded(bool finalizeTool) { m_inlineText->commitInlineTextIfNeeded(finalizeTool); }
