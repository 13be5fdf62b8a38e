#pragma once

#include "Editor/Document/ScreenshotFileBytes.h"
#include "Editor/Document/ScreenshotImageCache.h"
#include "Editor/Document/ScreenshotWriteCheck.h"
#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Model/AnnotationEditMode.h"
#include "Editor/Model/AnnotationResizeHandle.h"
#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorBackgroundPreset.h"
#include "Editor/Model/EditorSnapshot.h"
#include "Editor/Model/EditorTextStyle.h"
#include "Editor/Model/EditorTool.h"
#include "Editor/Model/ShapeFillPreset.h"
#include "Editor/Model/TextMoveSession.h"
#include "Editor/State/EditorDocument.h"
#include "Editor/State/EditorInlineTextSession.h"
#include "Editor/State/EditorInteraction.h"
#include "Editor/State/EditorPanels.h"
#include "Editor/State/EditorServices.h"
#include "Editor/State/EditorToolStyle.h"
#include "Editor/State/EditorViewport.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

class AnnotationClipboard;
class AnnotationMoveResize;
class CanvasZoom;
class CropCommand;
class DrawingGesture;
class EditorKeyboardShortcuts;
class EditorSelection;
class InlineTextEditing;
class TextMoveSessionHandler;

// The whole state of one editor window and the operations on it: the document (the screenshot file
// and the annotations over it), tools and styles, selection, interactions in progress, inline text,
// background, zoom and pan, history, clipboard and the flags of panels. The window's views draw
// from it and call its operations; nothing else holds editor state. GUI thread only.
//
// The values live in parts (the document, the tool style, the inline text session, the
// interaction, the viewport, the panels), each announcing its own changes once per event-loop turn,
// so that a view redraws only for the parts it shows; the names below reach into them. Every setter
// stores only a different value; changed() announces a change of any part, also once per turn. The
// values the views react to (tool, selection, stroke width, fill, background switches, the canvas
// gesture's end) run their handlers whenever they really change, whoever writes them.
//
// The operations on the state come in families, each an object of its own that acts on this state:
// the drawing gesture, moving and resizing, the text move, selection and tools, inline text, zoom
// and pan, the clipboard, crop, the keyboard shortcuts and the event monitors.
class EditorState : public QObject
{
    Q_OBJECT

public:
    // A monitor's token is the object that watches the events; removing the monitor deletes it.
    using MonitorToken = QPointer<QObject>;

    static constexpr int undoLimit = 100;
    static constexpr double minCanvasZoom = 0.5;
    static constexpr double maxCanvasZoom = 4.0;
    static constexpr int saveMessageMilliseconds = 1300;

    // Reads no file.
    EditorState(const QString& fileURL, EditorServices services, QObject* parent = nullptr);
    ~EditorState() override;

    // Operation families.
    DrawingGesture& drawingGesture() { return *m_drawingGesture; }
    AnnotationMoveResize& moveResize() { return *m_moveResize; }
    TextMoveSessionHandler& textMove() { return *m_textMove; }
    EditorSelection& selection() { return *m_selection; }
    InlineTextEditing& inlineText() { return *m_inlineText; }
    CanvasZoom& zoom() { return *m_zoom; }
    AnnotationClipboard& clipboard() { return *m_clipboard; }
    CropCommand& crop() { return *m_crop; }
    EditorKeyboardShortcuts& keyboardShortcuts() { return *m_keyboardShortcuts; }
    // The live modifier keys, pointer, time and active window.
    const EditorSystemInput& systemInput() const { return m_services.systemInput; }

    // Constants.
    static const QList<QColor>& palette();
    static const QStringList& textFontChoices();
    static const QList<double>& textSizeChoices();

    // The parts, each announcing its own changes.
    EditorDocument& document() { return m_document; }
    const EditorDocument& document() const { return m_document; }
    EditorToolStyle& toolStyle() { return m_toolStyle; }
    const EditorToolStyle& toolStyle() const { return m_toolStyle; }
    EditorInlineTextSession& inlineTextSession() { return m_inlineTextSession; }
    const EditorInlineTextSession& inlineTextSession() const { return m_inlineTextSession; }
    EditorInteraction& interaction() { return m_interaction; }
    const EditorInteraction& interaction() const { return m_interaction; }
    EditorViewport& viewport() { return m_viewport; }
    const EditorViewport& viewport() const { return m_viewport; }
    EditorPanels& panels() { return m_panels; }
    const EditorPanels& panels() const { return m_panels; }

    // Document.
    QString fileURL() const { return m_document.fileURL(); }
    const QList<EditorAnnotation>& annotations() const { return m_document.annotations(); }
    void setAnnotations(const QList<EditorAnnotation>& annotations) { m_document.setAnnotations(annotations); }
    const std::optional<EditorAnnotation>& draftAnnotation() const { return m_interaction.draftAnnotation(); }
    void setDraftAnnotation(const std::optional<EditorAnnotation>& draft) { m_interaction.setDraftAnnotation(draft); }
    const QList<QPointF>& draftPenPoints() const { return m_interaction.draftPenPoints(); }
    void setDraftPenPoints(const QList<QPointF>& points) { m_interaction.setDraftPenPoints(points); }

    // Tool and style.
    std::optional<EditorTool> tool() const { return m_interaction.tool(); }
    void setTool(std::optional<EditorTool> tool);
    QColor selectedColor() const { return m_toolStyle.selectedColor(); }
    void setSelectedColor(const QColor& color) { m_toolStyle.setSelectedColor(color); }
    double lineWidth() const { return m_toolStyle.lineWidth(); }
    void setLineWidth(double width);
    bool shapeFillEnabled() const { return m_toolStyle.shapeFillEnabled(); }
    void setShapeFillEnabled(bool enabled);
    double shapeFillOpacity() const { return m_toolStyle.shapeFillOpacity(); }
    void setShapeFillOpacity(double opacity);

    // Inline text editing.
    std::optional<QPointF> inlineTextAnchor() const { return m_inlineTextSession.anchor(); }
    void setInlineTextAnchor(std::optional<QPointF> anchor) { m_inlineTextSession.setAnchor(anchor); }
    QString inlineTextValue() const { return m_inlineTextSession.value(); }
    void setInlineTextValue(const QString& value) { m_inlineTextSession.setValue(value); }
    std::optional<QUuid> editingTextAnnotationID() const { return m_inlineTextSession.editingAnnotationID(); }
    void setEditingTextAnnotationID(std::optional<QUuid> id) { m_inlineTextSession.setEditingAnnotationID(id); }
    std::optional<double> inlineTextWidthNormalized() const { return m_inlineTextSession.widthNormalized(); }
    void setInlineTextWidthNormalized(std::optional<double> width) { m_inlineTextSession.setWidthNormalized(width); }
    int inlineTextSelectAllToken() const { return m_inlineTextSession.selectAllToken(); }
    void setInlineTextSelectAllToken(int token) { m_inlineTextSession.setSelectAllToken(token); }
    EditorTextStyle inlineTextDraftStyle() const { return m_toolStyle.textStyle(); }
    void setInlineTextDraftStyle(const EditorTextStyle& style) { m_toolStyle.setTextStyle(style); }

    // Status text.
    std::optional<QString> saveMessage() const { return m_panels.saveMessage(); }
    bool isSaveMessageHidePending() const { return m_saveMessageTask.isActive(); }

    // Pointer hover.
    std::optional<QPointF> hoverPointInCanvas() const { return m_interaction.hoverPointInCanvas(); }
    void setHoverPointInCanvas(std::optional<QPointF> point) { m_interaction.setHoverPointInCanvas(point); }
    std::optional<QPointF> hoverPointInImageNormalized() const { return m_interaction.hoverPointInImageNormalized(); }
    void setHoverPointInImageNormalized(std::optional<QPointF> point)
    {
        m_interaction.setHoverPointInImageNormalized(point);
    }

    // Event monitors.
    MonitorToken keyboardMonitor() const { return m_keyboardMonitor; }
    void setKeyboardMonitor(QObject* token) { setMonitor(m_keyboardMonitor, token); }
    MonitorToken trackpadPanMonitor() const { return m_trackpadPanMonitor; }
    void setTrackpadPanMonitor(QObject* token) { setMonitor(m_trackpadPanMonitor, token); }
    MonitorToken localMouseDraggedMonitor() const { return m_localMouseDraggedMonitor; }
    void setLocalMouseDraggedMonitor(QObject* token) { setMonitor(m_localMouseDraggedMonitor, token); }
    MonitorToken globalMouseDraggedMonitor() const { return m_globalMouseDraggedMonitor; }
    void setGlobalMouseDraggedMonitor(QObject* token) { setMonitor(m_globalMouseDraggedMonitor, token); }
    MonitorToken localMouseUpMonitor() const { return m_localMouseUpMonitor; }
    void setLocalMouseUpMonitor(QObject* token) { setMonitor(m_localMouseUpMonitor, token); }
    MonitorToken globalMouseUpMonitor() const { return m_globalMouseUpMonitor; }
    void setGlobalMouseUpMonitor(QObject* token) { setMonitor(m_globalMouseUpMonitor, token); }

    // Undo history.
    const QList<EditorSnapshot>& undoStack() const { return m_document.undoStack(); }
    const QList<EditorSnapshot>& redoStack() const { return m_document.redoStack(); }
    void clearRedoStack();

    // Selection.
    std::optional<QUuid> selectedAnnotationID() const { return m_interaction.selectedAnnotationID(); }
    void setSelectedAnnotationID(std::optional<QUuid> id);
    const QSet<QUuid>& selectedAnnotationIDs() const { return m_interaction.selectedAnnotationIDs(); }
    void setSelectedAnnotationIDs(const QSet<QUuid>& ids);

    // Interactions in progress.
    const std::optional<TextMoveSession>& textMoveSession() const { return m_interaction.textMoveSession(); }
    void setTextMoveSession(const std::optional<TextMoveSession>& session)
    {
        m_interaction.setTextMoveSession(session);
    }
    std::optional<QUuid> activeAnnotationEditID() const { return m_interaction.activeAnnotationEditID(); }
    void setActiveAnnotationEditID(std::optional<QUuid> id) { m_interaction.setActiveAnnotationEditID(id); }
    std::optional<AnnotationEditMode> activeAnnotationEditMode() const
    {
        return m_interaction.activeAnnotationEditMode();
    }
    void setActiveAnnotationEditMode(std::optional<AnnotationEditMode> mode)
    {
        m_interaction.setActiveAnnotationEditMode(mode);
    }
    std::optional<AnnotationResizeHandle> activeResizeHandle() const { return m_interaction.activeResizeHandle(); }
    void setActiveResizeHandle(std::optional<AnnotationResizeHandle> handle)
    {
        m_interaction.setActiveResizeHandle(handle);
    }
    const std::optional<EditorAnnotation>& activeAnnotationStart() const
    {
        return m_interaction.activeAnnotationStart();
    }
    void setActiveAnnotationStart(const std::optional<EditorAnnotation>& start)
    {
        m_interaction.setActiveAnnotationStart(start);
    }
    const QHash<QUuid, EditorAnnotation>& activeGroupAnnotationStarts() const
    {
        return m_interaction.activeGroupAnnotationStarts();
    }
    void setActiveGroupAnnotationStarts(const QHash<QUuid, EditorAnnotation>& starts)
    {
        m_interaction.setActiveGroupAnnotationStarts(starts);
    }
    bool activeAnnotationHasMutated() const { return m_interaction.activeAnnotationHasMutated(); }
    void setActiveAnnotationHasMutated(bool mutated) { m_interaction.setActiveAnnotationHasMutated(mutated); }
    double lastCanvasTapTime() const { return m_interaction.lastCanvasTapTime(); }
    void setLastCanvasTapTime(double seconds) { m_interaction.setLastCanvasTapTime(seconds); }
    QPointF lastCanvasTapPoint() const { return m_interaction.lastCanvasTapPoint(); }
    void setLastCanvasTapPoint(const QPointF& point) { m_interaction.setLastCanvasTapPoint(point); }
    bool isAdjustingLineWidth() const { return m_interaction.isAdjustingLineWidth(); }
    void setAdjustingLineWidth(bool adjusting) { m_interaction.setAdjustingLineWidth(adjusting); }
    bool capturedLineWidthUndoForCurrentDrag() const { return m_interaction.capturedLineWidthUndoForCurrentDrag(); }
    void setCapturedLineWidthUndoForCurrentDrag(bool captured)
    {
        m_interaction.setCapturedLineWidthUndoForCurrentDrag(captured);
    }

    // Background, and the stroke width kept for the stroke tools.
    bool backgroundEnabled() const { return m_document.backgroundEnabled(); }
    void setBackgroundEnabled(bool enabled);
    bool backgroundAutoStyleEnabled() const { return m_document.backgroundAutoStyleEnabled(); }
    void setBackgroundAutoStyleEnabled(bool enabled);
    int selectedBackgroundPresetID() const { return m_document.selectedBackgroundPresetID(); }
    void setSelectedBackgroundPresetID(int id) { m_document.setSelectedBackgroundPresetID(id); }
    double canvasPadding() const { return m_document.canvasPadding(); }
    void setCanvasPadding(double padding) { m_document.setCanvasPadding(padding); }
    double strokeToolLineWidth() const { return m_toolStyle.strokeToolLineWidth(); }
    void setStrokeToolLineWidth(double width) { m_toolStyle.setStrokeToolLineWidth(width); }
    double implicitBackgroundAmount() const { return m_document.implicitBackgroundAmount(); }
    void setImplicitBackgroundAmount(double amount) { m_document.setImplicitBackgroundAmount(amount); }
    bool implicitBackgroundEnabled() const { return m_document.implicitBackgroundEnabled(); }
    void setImplicitBackgroundEnabled(bool enabled) { m_document.setImplicitBackgroundEnabled(enabled); }
    double contentCornerRadius() const { return m_document.contentCornerRadius(); }
    void setContentCornerRadius(double radius) { m_document.setContentCornerRadius(radius); }
    double contentShadowAmount() const { return m_document.contentShadowAmount(); }
    void setContentShadowAmount(double amount) { m_document.setContentShadowAmount(amount); }

    // Panels and popovers.
    bool showBackgroundInspector() const { return m_panels.showBackgroundInspector(); }
    void setShowBackgroundInspector(bool show) { m_panels.setShowBackgroundInspector(show); }
    bool showThicknessPopover() const { return m_panels.showThicknessPopover(); }
    void setShowThicknessPopover(bool show) { m_panels.setShowThicknessPopover(show); }
    bool showColorPopover() const { return m_panels.showColorPopover(); }
    void setShowColorPopover(bool show) { m_panels.setShowColorPopover(show); }
    bool showTextColorPopover() const { return m_panels.showTextColorPopover(); }
    void setShowTextColorPopover(bool show) { m_panels.setShowTextColorPopover(show); }
    bool isRenamingFile() const { return m_panels.isRenamingFile(); }
    void setRenamingFile(bool renaming) { m_panels.setRenamingFile(renaming); }
    QString filenameDraft() const { return m_panels.filenameDraft(); }
    void setFilenameDraft(const QString& draft) { m_panels.setFilenameDraft(draft); }

    // Annotation clipboard.
    const std::optional<EditorAnnotation>& copiedAnnotation() const { return m_copiedAnnotation; }
    void setCopiedAnnotation(const std::optional<EditorAnnotation>& annotation)
    {
        assign(m_copiedAnnotation, annotation);
    }
    int pasteCount() const { return m_pasteCount; }
    void setPasteCount(int count) { assign(m_pasteCount, count); }

    // Window, zoom and pan.
    std::optional<qint64> hostWindowNumber() const { return m_viewport.hostWindowNumber(); }
    void setHostWindowNumber(std::optional<qint64> number) { m_viewport.setHostWindowNumber(number); }
    double canvasZoom() const { return m_viewport.canvasZoom(); }
    void setCanvasZoomValue(double zoom) { m_viewport.setCanvasZoom(zoom); }
    std::optional<double> pinchStartZoom() const { return m_viewport.pinchStartZoom(); }
    void setPinchStartZoom(std::optional<double> zoom) { m_viewport.setPinchStartZoom(zoom); }
    std::optional<QSizeF> pinchStartOffset() const { return m_viewport.pinchStartOffset(); }
    void setPinchStartOffset(std::optional<QSizeF> offset) { m_viewport.setPinchStartOffset(offset); }
    std::optional<QPointF> pinchAnchorPoint() const { return m_viewport.pinchAnchorPoint(); }
    void setPinchAnchorPoint(std::optional<QPointF> point) { m_viewport.setPinchAnchorPoint(point); }
    QSizeF canvasZoomOffset() const { return m_viewport.canvasZoomOffset(); }
    void setCanvasZoomOffset(const QSizeF& offset) { m_viewport.setCanvasZoomOffset(offset); }
    QSizeF canvasPanBaseSize() const { return m_viewport.canvasPanBaseSize(); }
    void setCanvasPanBaseSize(const QSizeF& size) { m_viewport.setCanvasPanBaseSize(size); }
    QRectF latestCanvasImageRect() const { return m_viewport.latestCanvasImageRect(); }
    void setLatestCanvasImageRect(const QRectF& rect) { m_viewport.setLatestCanvasImageRect(rect); }

    // Gesture and focus.
    bool isCanvasDragGestureActive() const { return m_interaction.isCanvasDragGestureActive(); }
    // Ending the gesture (by a release or a cancellation) finishes a move or resize it left open,
    // unless a text move is running.
    void setCanvasDragGestureActive(bool active);
    bool isInlineTextFocused() const { return m_inlineTextSession.isFocused(); }
    void setInlineTextFocused(bool focused) { m_inlineTextSession.setFocused(focused); }
    bool isFilenameFocused() const { return m_panels.isFilenameFocused(); }
    void setFilenameFocused(bool focused) { m_panels.setFilenameFocused(focused); }

    // Derived values the views show.
    std::optional<EditorAnnotation> selectedAnnotation() const;
    std::optional<EditorTool> activePropertyTool() const;
    bool showToolbarThicknessControl() const;
    bool showsShapeFillControls() const;
    ShapeFillPreset activeShapeFillPreset() const;
    bool isOutlineRectangleToolSelected() const;
    bool isFilledRectangleToolSelected() const;
    bool shouldShowTextControls() const;
    QString zoomPercentageLabel() const;
    const EditorBackgroundPreset& selectedBackgroundPreset() const;
    static QList<EditorBackgroundPreset> gradientBackgroundPresets() { return EditorBackgroundPreset::gradients(); }
    static QList<EditorBackgroundPreset> solidBackgroundPresets() { return EditorBackgroundPreset::solids(); }
    static QList<QColor> resolvedBackgroundColors(const EditorBackgroundPreset& preset);

    // Services of the window's views.
    static QString annotationLabel(const EditorAnnotation& annotation) { return annotation.label(); }
    // Shows the status text for 1.3 s after the latest call.
    void flashSaveMessage(const QString& message);
    // Closes the thickness popover and ends its drag when no stroke tool's properties are shown.
    void syncToolbarContextPopovers();
    // The window's content was shown: the first line of its interaction log, and the automatic
    // background style.
    void handleAppear();
    // The window's content went away: ends a text move, removes the event monitors.
    void handleDisappear();
    // Shows or hides the background inspector; opening it switches the background on.
    void toggleBackgroundInspector();

    // Interactions the handlers end.
    bool endTextMoveSession(const QString& reason);
    void cancelInlineText();
    void commitInlineTextIfNeeded(bool finalizeTool);

    // Undo history.
    std::optional<EditorSnapshot> captureSnapshot();
    void pushUndoSnapshot();
    // Adds an annotation on top of the others, as one step of the undo history.
    void addAnnotation(const EditorAnnotation& annotation);
    // Records a snapshot captured earlier, once the change it precedes has happened; its
    // fileBytesLeft are the file's bytes after that change.
    void recordUndoSnapshot(const EditorSnapshot& snapshot);
    void performUndo();
    void performRedo();

    // Canvas geometry and hit testing; `imageRect` is the image on the canvas after zoom and pan.
    std::optional<QSizeF> imagePointSize();
    // The decoded screenshot, decoded again only when its file changed; none when unreadable.
    std::optional<LoadedImage> screenshotImage() { return m_imageCache.image(fileURL()); }
    // Whether the screenshot is an image too large to decode within the decode limit.
    bool isScreenshotTooLarge() { return m_imageCache.isTooLarge(fileURL()); }
    PreviewLayoutRects previewLayoutRects(const QSizeF& imageSize, const QRectF& canvas) const;
    static QRectF mappedRect(const QRectF& rect, const QRectF& from, const QRectF& to);
    QRectF annotationInteractionRect(EditorTool tool, const QRectF& imageRect);
    QRectF annotationHitRect(const EditorAnnotation& annotation, const QRectF& imageRect);
    bool pointHitsAnnotation(const QPointF& point, const EditorAnnotation& annotation, const QRectF& imageRect);
    static double distanceFromPointToSegment(const QPointF& point, const QPointF& start, const QPointF& end);
    std::optional<AnnotationResizeHandle> resizeHandleTarget(const QPointF& point, const EditorAnnotation& annotation,
                                                             const QRectF& imageRect);
    std::optional<EditorAnnotation> topmostAnnotation(const QPointF& point, const QRectF& imageRect);

    // Text styling and measurement.
    std::optional<qsizetype> selectedTextAnnotationIndex() const;
    double effectiveTextSize() const;
    void applyTextFont(const QString& fontName);
    void applyTextSize(double size);
    void setTextBold(bool bold);
    void setTextItalic(bool italic);
    void applyTextAlignment(EditorTextAlignment alignment);
    EditorTextStyle previewScaledTextStyle(const EditorTextStyle& style, const QRectF& imageRect);
    static QFont font(const EditorTextStyle& style);
    QSizeF measuredTextLayoutSize(const EditorAnnotation& annotation, const QRectF& imageRect);
    QRectF normalizedTextBoxRect(const EditorAnnotation& annotation, const QRectF& imageRect);

    // Rendering.
    std::optional<QImage> renderedImage();
    double effectiveContentShadowOpacity() const;
    double effectiveContentShadowRadius() const;
    double effectiveContentShadowYOffset() const;
    void applyAutomaticBackgroundStyleIfNeeded();

    // Export and file rename.
    static std::optional<QByteArray> imageData(const QImage& image, const QString& fileExtension);
    static bool writeImageData(const QByteArray& data, const QString& target, QString* errorDescription = nullptr);
    static QString uniqueDownloadURL(const QString& folder, const QString& baseName, const QString& ext);
    static QString uniqueRenameURL(const QString& current, const QString& preferred);
    void shareRenderedImage();
    void downloadToDownloads(bool revealInFinder);
    void beginFileRename();
    void commitFileRename();
    void cancelFileRename();

    // Writes new bytes over the screenshot (atomically); the owner is told by notifySaved(). Refused
    // when the path is no longer what the editor opened (see ScreenshotWriteCheck).
    bool rewriteScreenshot(const QByteArray& data, QString* errorDescription);
    // Tells the file's owner that the editor rewrote it.
    void notifySaved();

    // The editor's interaction log.
    void log(const QString& message) const;

    // Shared by the operations.
    std::optional<qsizetype> indexOfAnnotation(const QUuid& id) const;
    void replaceAnnotation(qsizetype index, const EditorAnnotation& annotation);
    void requestCursor(Qt::CursorShape shape) { emit cursorRequested(shape); }

signals:
    // Some stored value of any part changed; emitted once per event-loop turn.
    void changed();
    // The views should show this pointer shape.
    void cursorRequested(Qt::CursorShape shape);
    // The window showing this editor should carry this title.
    void windowTitleRequested(const QString& title);
    // The editor rewrote or renamed the file; its location now.
    void fileSaved(const QString& fileURL);
    // Just before the editor moves the file to `target` (a rename).
    void fileWillMove(const QString& target);
    // After a rename: the old and the new location.
    void fileRenamed(const QString& oldFileURL, const QString& newFileURL);

private:
    template <typename T>
    void assign(T& field, const T& value)
    {
        if (storeIfDifferent(field, value))
            markChanged();
    }
    void markChanged() { m_anyPart.markChanged(); }
    QList<EditorStatePart*> parts();
    void setMonitor(MonitorToken& field, QObject* token);
    void setFileURL(const QString& fileURL) { m_document.setFileURL(fileURL); }
    // Makes the state and the file equal to the snapshot, given the file's current bytes; the bytes
    // the file holds then, or none when the write failed and nothing changed.
    std::optional<QByteArray> restore(const EditorSnapshot& snapshot, const QByteArray& onDisk);
    // Undo and redo alike: applies the last entry of `from` and records the state it replaced as
    // the last entry of `to`.
    void stepThroughHistory(QList<EditorSnapshot>& from, QList<EditorSnapshot>& to);
    QSizeF textBoxSizeFor(const EditorAnnotation& annotation, const QRectF& imageRect);
    // Applies `change` to the draft style and, unless a box is being typed, to the selected text.
    void applyTextStyleChange(const QString& logMessage, const std::function<void(EditorTextStyle&)>& change);
    // The selected text annotation a style command changes: none while a text box is open.
    std::optional<qsizetype> restylableTextIndex() const;
    // Gives the text annotation at `index` the style, as one undo step.
    void restyleText(qsizetype index, const EditorTextStyle& style, const QString& logMessage);
    // The selected annotation's place in the list, when it is there.
    std::optional<qsizetype> selectedAnnotationIndex() const;
    // The event monitors, each removed with its editor.
    QList<MonitorToken*> monitorTokens();

    // Change handlers.
    void toolDidChange();
    void lineWidthDidChange();
    void shapeFillEnabledDidChange();
    void shapeFillOpacityDidChange();
    void backgroundEnabledDidChange();
    void backgroundAutoStyleEnabledDidChange();

    EditorServices m_services;
    ScreenshotImageCache m_imageCache;
    ScreenshotFileBytes m_fileBytes;
    ScreenshotWriteCheck m_writeCheck;
    // Gathers the changes of all parts into changed().
    EditorStatePart m_anyPart;
    EditorDocument m_document;
    EditorToolStyle m_toolStyle;
    EditorInlineTextSession m_inlineTextSession;
    EditorInteraction m_interaction;
    EditorViewport m_viewport;
    EditorPanels m_panels;

    std::unique_ptr<DrawingGesture> m_drawingGesture;
    std::unique_ptr<AnnotationMoveResize> m_moveResize;
    std::unique_ptr<TextMoveSessionHandler> m_textMove;
    std::unique_ptr<EditorSelection> m_selection;
    std::unique_ptr<InlineTextEditing> m_inlineText;
    std::unique_ptr<CanvasZoom> m_zoom;
    std::unique_ptr<AnnotationClipboard> m_clipboard;
    std::unique_ptr<CropCommand> m_crop;
    std::unique_ptr<EditorKeyboardShortcuts> m_keyboardShortcuts;

    QTimer m_saveMessageTask;
    // Monitors.
    MonitorToken m_keyboardMonitor;
    MonitorToken m_trackpadPanMonitor;
    MonitorToken m_localMouseDraggedMonitor;
    MonitorToken m_globalMouseDraggedMonitor;
    MonitorToken m_localMouseUpMonitor;
    MonitorToken m_globalMouseUpMonitor;
    // Clipboard.
    std::optional<EditorAnnotation> m_copiedAnnotation;
    int m_pasteCount = 0;
};
