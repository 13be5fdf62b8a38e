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

EditorState::EditorState(const QString& fileURL, EditorServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_writeCheck(ScreenshotWriteCheck::recordedAt(fileURL)),
      m_drawingGesture(std::make_unique<DrawingGesture>(*this)),
      m_moveResize(std::make_unique<AnnotationMoveResize>(*this)),
      m_textMove(std::make_unique<TextMoveSessionHandler>(*this)),
      m_selection(std::make_unique<EditorSelection>(*this)), m_inlineText(std::make_unique<InlineTextEditing>(*this)),
      m_zoom(std::make_unique<CanvasZoom>(*this)), m_clipboard(std::make_unique<AnnotationClipboard>(*this)),
      m_crop(std::make_unique<CropCommand>(*this)),
      m_keyboardShortcuts(std::make_unique<EditorKeyboardShortcuts>(*this)), m_fileURL(fileURL)
{
    m_saveMessageTask.setSingleShot(true);
    m_saveMessageTask.setTimerType(Qt::PreciseTimer);
    m_saveMessageTask.setInterval(saveMessageMilliseconds);
    connect(&m_saveMessageTask, &QTimer::timeout, this, [this] { assign(m_saveMessage, std::optional<QString>()); });
}

EditorState::~EditorState()
{
    // A monitor outliving its editor would act on a state that is gone.
    for (MonitorToken* token : {&m_keyboardMonitor, &m_trackpadPanMonitor, &m_localMouseDraggedMonitor,
                                &m_globalMouseDraggedMonitor, &m_localMouseUpMonitor, &m_globalMouseUpMonitor})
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

void EditorState::markChanged(bool inlineTextOnly)
{
    if (!inlineTextOnly)
        m_otherThanInlineTextChanged = true;
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            m_changedOnlyInlineText = !m_otherThanInlineTextChanged;
            m_otherThanInlineTextChanged = false;
            emit changed();
            m_changedOnlyInlineText = false;
        },
        Qt::QueuedConnection);
}

void EditorState::setInlineTextValue(const QString& value)
{
    if (m_inlineTextValue == value)
        return;
    m_inlineTextValue = value;
    markChanged(true);
}

void EditorState::log(const QString& message) const { m_services.logger.log(message); }

void EditorState::setMonitor(MonitorToken& field, QObject* token)
{
    if (field.data() == token)
        return;
    field = token;
    markChanged();
}

std::optional<qsizetype> EditorState::indexOfAnnotation(const QUuid& id) const
{
    for (qsizetype index = 0; index < m_annotations.size(); ++index)
        if (m_annotations.at(index).id == id)
            return index;
    return std::nullopt;
}

void EditorState::replaceAnnotation(qsizetype index, const EditorAnnotation& annotation)
{
    QList<EditorAnnotation> annotations = m_annotations;
    annotations[index] = annotation;
    setAnnotations(annotations);
}

// Values with change handlers

void EditorState::setTool(std::optional<EditorTool> tool)
{
    if (assign(m_tool, tool))
        toolDidChange();
}

void EditorState::setLineWidth(double width)
{
    if (assign(m_lineWidth, width))
        lineWidthDidChange();
}

void EditorState::setShapeFillEnabled(bool enabled)
{
    if (assign(m_shapeFillEnabled, enabled))
        shapeFillEnabledDidChange();
}

void EditorState::setShapeFillOpacity(double opacity)
{
    if (assign(m_shapeFillOpacity, opacity))
        shapeFillOpacityDidChange();
}

void EditorState::setSelectedAnnotationID(std::optional<QUuid> id)
{
    if (assign(m_selectedAnnotationID, id))
        syncToolbarContextPopovers();
}

void EditorState::setSelectedAnnotationIDs(const QSet<QUuid>& ids)
{
    if (assign(m_selectedAnnotationIDs, ids))
        syncToolbarContextPopovers();
}

void EditorState::setCanvasDragGestureActive(bool active)
{
    if (assign(m_isCanvasDragGestureActive, active) && !active && !m_textMoveSession)
        m_moveResize->forceEndStaleAnnotationInteractionIfNeeded(QStringLiteral("gesture cancellation"));
}

void EditorState::setBackgroundEnabled(bool enabled)
{
    if (assign(m_backgroundEnabled, enabled))
        backgroundEnabledDidChange();
}

void EditorState::setBackgroundAutoStyleEnabled(bool enabled)
{
    if (assign(m_backgroundAutoStyleEnabled, enabled))
        backgroundAutoStyleEnabledDidChange();
}

void EditorState::toolDidChange()
{
    log(QStringLiteral("tool -> ") + (m_tool ? toRawValue(*m_tool) : QStringLiteral("none")));
    if (m_textMoveSession)
        endTextMoveSession(QStringLiteral("toolChange"));
    if (m_tool != EditorTool::pen)
        setDraftPenPoints({});
    if (m_tool != EditorTool::text) {
        commitInlineTextIfNeeded(false);
        emit cursorRequested(Qt::ArrowCursor);
    } else if (m_hoverPointInImageNormalized && !m_inlineTextAnchor) {
        emit cursorRequested(Qt::CrossCursor);
    }
    syncToolbarContextPopovers();
}

void EditorState::lineWidthDidChange()
{
    const double width = m_lineWidth;
    if (const auto propertyTool = activePropertyTool(); propertyTool && EditorTools::isStrokeTool(*propertyTool))
        setStrokeToolLineWidth(width);
    if (!m_selectedAnnotationID)
        return;
    const std::optional<qsizetype> index = indexOfAnnotation(*m_selectedAnnotationID);
    if (!index)
        return;
    const EditorAnnotation& selected = m_annotations.at(*index);
    if (!EditorTools::isStrokeTool(selected.tool) || !(std::abs(selected.lineWidth - width) > 0.001))
        return;
    // One snapshot for a whole slider drag.
    if (!m_isAdjustingLineWidth) {
        pushUndoSnapshot();
    } else if (!m_capturedLineWidthUndoForCurrentDrag) {
        pushUndoSnapshot();
        setCapturedLineWidthUndoForCurrentDrag(true);
    }
    EditorAnnotation updated = m_annotations.at(*index);
    updated.lineWidth = width;
    replaceAnnotation(*index, updated);
    log(QStringLiteral("line width set ") + QString::asprintf("%.2f", width) + QStringLiteral(" for ")
        + updated.label());
}

void EditorState::shapeFillEnabledDidChange()
{
    const bool enabled = m_shapeFillEnabled;
    if (!m_selectedAnnotationID)
        return;
    const std::optional<qsizetype> index = indexOfAnnotation(*m_selectedAnnotationID);
    if (!index || !EditorTools::isShapeTool(m_annotations.at(*index).tool)
        || m_annotations.at(*index).fillEnabled == enabled)
        return;
    pushUndoSnapshot();
    EditorAnnotation updated = m_annotations.at(*index);
    updated.fillEnabled = enabled;
    if (enabled)
        updated.fillOpacity = m_shapeFillOpacity;
    replaceAnnotation(*index, updated);
    log(QStringLiteral("fill ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
        + QStringLiteral(" for ") + updated.label());
}

void EditorState::shapeFillOpacityDidChange()
{
    const double opacity = m_shapeFillOpacity;
    if (!m_selectedAnnotationID)
        return;
    const std::optional<qsizetype> index = indexOfAnnotation(*m_selectedAnnotationID);
    if (!index)
        return;
    const EditorAnnotation& selected = m_annotations.at(*index);
    if (!EditorTools::isShapeTool(selected.tool) || !selected.fillEnabled
        || !(std::abs(selected.fillOpacity - opacity) > 0.001))
        return;
    pushUndoSnapshot();
    EditorAnnotation updated = m_annotations.at(*index);
    updated.fillOpacity = opacity;
    replaceAnnotation(*index, updated);
    log(QStringLiteral("fill opacity set ") + QString::asprintf("%.2f", opacity) + QStringLiteral(" for ")
        + updated.label());
}

void EditorState::backgroundEnabledDidChange()
{
    if (m_backgroundEnabled)
        applyAutomaticBackgroundStyleIfNeeded();
}

void EditorState::backgroundAutoStyleEnabledDidChange()
{
    if (!m_backgroundAutoStyleEnabled)
        return;
    setBackgroundEnabled(true);
    applyAutomaticBackgroundStyleIfNeeded();
}

// Derived values

std::optional<EditorAnnotation> EditorState::selectedAnnotation() const
{
    if (!m_selectedAnnotationID)
        return std::nullopt;
    if (const auto index = indexOfAnnotation(*m_selectedAnnotationID))
        return m_annotations.at(*index);
    return std::nullopt;
}

std::optional<EditorTool> EditorState::activePropertyTool() const
{
    if (m_tool)
        return m_tool;
    if (m_selectedAnnotationIDs.size() > 1)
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
    if (!m_shapeFillEnabled)
        return ShapeFillPreset::noFill;
    return m_shapeFillOpacity >= 0.95 ? ShapeFillPreset::fill : ShapeFillPreset::transparent;
}

bool EditorState::isOutlineRectangleToolSelected() const
{
    return m_tool == EditorTool::rectangle && !m_shapeFillEnabled;
}

bool EditorState::isFilledRectangleToolSelected() const
{
    return m_tool == EditorTool::rectangle && m_shapeFillEnabled;
}

bool EditorState::shouldShowTextControls() const
{
    return m_tool == EditorTool::text || m_inlineTextAnchor.has_value() || selectedTextAnnotationIndex().has_value();
}

QString EditorState::zoomPercentageLabel() const
{
    return QString::number(qint64(std::round(m_canvasZoom * 100))) + QLatin1Char('%');
}

const EditorBackgroundPreset& EditorState::selectedBackgroundPreset() const
{
    return EditorBackgroundPreset::withID(m_selectedBackgroundPresetID);
}

QList<QColor> EditorState::resolvedBackgroundColors(const EditorBackgroundPreset& preset)
{
    return preset.resolvedColors();
}

// Services of the views

void EditorState::flashSaveMessage(const QString& message)
{
    m_saveMessageTask.stop();
    assign(m_saveMessage, std::optional<QString>(message));
    m_saveMessageTask.start();
}

void EditorState::syncToolbarContextPopovers()
{
    if (showToolbarThicknessControl())
        return;
    setShowThicknessPopover(false);
    setAdjustingLineWidth(false);
    setCapturedLineWidthUndoForCurrentDrag(false);
}

void EditorState::handleAppear()
{
    log(QStringLiteral("editor opened for ") + QFileInfo(m_fileURL).fileName() + QStringLiteral(" | log=")
        + m_services.logger.logFilePath() + QStringLiteral(" | fallback=") + m_services.logger.fallbackLogFilePath());
    if (m_backgroundEnabled)
        applyAutomaticBackgroundStyleIfNeeded();
    if (m_services.installEventMonitors)
        m_services.installEventMonitors(*this);
}

void EditorState::handleDisappear()
{
    endTextMoveSession(QStringLiteral("onDisappear"));
    for (MonitorToken* token : {&m_keyboardMonitor, &m_trackpadPanMonitor, &m_localMouseDraggedMonitor,
                                &m_globalMouseDraggedMonitor, &m_localMouseUpMonitor, &m_globalMouseUpMonitor}) {
        if (!*token)
            continue;
        delete token->data();
        setMonitor(*token, nullptr);
    }
    emit cursorRequested(Qt::ArrowCursor);
}

void EditorState::toggleBackgroundInspector()
{
    const bool opening = !m_showBackgroundInspector;
    setShowBackgroundInspector(opening);
    if (!opening)
        return;
    if (!m_backgroundEnabled)
        setBackgroundEnabled(true);
    applyAutomaticBackgroundStyleIfNeeded();
}

// Interactions the handlers end

bool EditorState::endTextMoveSession(const QString& reason) { return m_textMove->endTextMoveSession(reason); }

void EditorState::cancelInlineText() { m_inlineText->cancelInlineText(); }

void EditorState::commitInlineTextIfNeeded(bool finalizeTool) { m_inlineText->commitInlineTextIfNeeded(finalizeTool); }
