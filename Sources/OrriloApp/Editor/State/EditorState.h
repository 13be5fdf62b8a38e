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
#include "Editor/State/EditorServices.h"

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
// Every setter stores only a different value; each stored change is announced once per event-loop
// turn through changed(). The values the views react to (tool, selection, stroke width, fill,
// background switches, the canvas gesture's end) run their handlers whenever they really change,
// whoever writes them.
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

    // Document.
    QString fileURL() const { return m_fileURL; }
    const QList<EditorAnnotation>& annotations() const { return m_annotations; }
    void setAnnotations(const QList<EditorAnnotation>& annotations) { assign(m_annotations, annotations); }
    const std::optional<EditorAnnotation>& draftAnnotation() const { return m_draftAnnotation; }
    void setDraftAnnotation(const std::optional<EditorAnnotation>& draft) { assign(m_draftAnnotation, draft); }
    const QList<QPointF>& draftPenPoints() const { return m_draftPenPoints; }
    void setDraftPenPoints(const QList<QPointF>& points) { assign(m_draftPenPoints, points); }

    // Tool and style.
    std::optional<EditorTool> tool() const { return m_tool; }
    void setTool(std::optional<EditorTool> tool);
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor& color) { assign(m_selectedColor, color); }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    bool shapeFillEnabled() const { return m_shapeFillEnabled; }
    void setShapeFillEnabled(bool enabled);
    double shapeFillOpacity() const { return m_shapeFillOpacity; }
    void setShapeFillOpacity(double opacity);

    // Inline text editing.
    std::optional<QPointF> inlineTextAnchor() const { return m_inlineTextAnchor; }
    void setInlineTextAnchor(std::optional<QPointF> anchor) { assign(m_inlineTextAnchor, anchor); }
    QString inlineTextValue() const { return m_inlineTextValue; }
    // While `changed` is emitted: true when the typed text of the inline box is all that changed,
    // which the box shows itself (typing then repaints the box alone, not the whole canvas).
    bool changedOnlyInlineText() const { return m_changedOnlyInlineText; }
    void setInlineTextValue(const QString& value);
    std::optional<QUuid> editingTextAnnotationID() const { return m_editingTextAnnotationID; }
    void setEditingTextAnnotationID(std::optional<QUuid> id) { assign(m_editingTextAnnotationID, id); }
    std::optional<double> inlineTextWidthNormalized() const { return m_inlineTextWidthNormalized; }
    void setInlineTextWidthNormalized(std::optional<double> width) { assign(m_inlineTextWidthNormalized, width); }
    int inlineTextSelectAllToken() const { return m_inlineTextSelectAllToken; }
    void setInlineTextSelectAllToken(int token) { assign(m_inlineTextSelectAllToken, token); }
    EditorTextStyle inlineTextDraftStyle() const { return m_inlineTextDraftStyle; }
    void setInlineTextDraftStyle(const EditorTextStyle& style) { assign(m_inlineTextDraftStyle, style); }

    // Status text.
    std::optional<QString> saveMessage() const { return m_saveMessage; }
    bool isSaveMessageHidePending() const { return m_saveMessageTask.isActive(); }

    // Pointer hover.
    std::optional<QPointF> hoverPointInCanvas() const { return m_hoverPointInCanvas; }
    void setHoverPointInCanvas(std::optional<QPointF> point) { assign(m_hoverPointInCanvas, point); }
    std::optional<QPointF> hoverPointInImageNormalized() const { return m_hoverPointInImageNormalized; }
    void setHoverPointInImageNormalized(std::optional<QPointF> point) { assign(m_hoverPointInImageNormalized, point); }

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
    const QList<EditorSnapshot>& undoStack() const { return m_undoStack; }
    const QList<EditorSnapshot>& redoStack() const { return m_redoStack; }
    void clearRedoStack() { assign(m_redoStack, QList<EditorSnapshot>()); }

    // Selection.
    std::optional<QUuid> selectedAnnotationID() const { return m_selectedAnnotationID; }
    void setSelectedAnnotationID(std::optional<QUuid> id);
    const QSet<QUuid>& selectedAnnotationIDs() const { return m_selectedAnnotationIDs; }
    void setSelectedAnnotationIDs(const QSet<QUuid>& ids);

    // Interactions in progress.
    const std::optional<TextMoveSession>& textMoveSession() const { return m_textMoveSession; }
    void setTextMoveSession(const std::optional<TextMoveSession>& session) { assign(m_textMoveSession, session); }
    std::optional<QUuid> activeAnnotationEditID() const { return m_activeAnnotationEditID; }
    void setActiveAnnotationEditID(std::optional<QUuid> id) { assign(m_activeAnnotationEditID, id); }
    std::optional<AnnotationEditMode> activeAnnotationEditMode() const { return m_activeAnnotationEditMode; }
    void setActiveAnnotationEditMode(std::optional<AnnotationEditMode> mode)
    {
        assign(m_activeAnnotationEditMode, mode);
    }
    std::optional<AnnotationResizeHandle> activeResizeHandle() const { return m_activeResizeHandle; }
    void setActiveResizeHandle(std::optional<AnnotationResizeHandle> handle) { assign(m_activeResizeHandle, handle); }
    const std::optional<EditorAnnotation>& activeAnnotationStart() const { return m_activeAnnotationStart; }
    void setActiveAnnotationStart(const std::optional<EditorAnnotation>& start)
    {
        assign(m_activeAnnotationStart, start);
    }
    const QHash<QUuid, EditorAnnotation>& activeGroupAnnotationStarts() const { return m_activeGroupAnnotationStarts; }
    void setActiveGroupAnnotationStarts(const QHash<QUuid, EditorAnnotation>& starts)
    {
        assign(m_activeGroupAnnotationStarts, starts);
    }
    bool activeAnnotationHasMutated() const { return m_activeAnnotationHasMutated; }
    void setActiveAnnotationHasMutated(bool mutated) { assign(m_activeAnnotationHasMutated, mutated); }
    double lastCanvasTapTime() const { return m_lastCanvasTapTime; }
    void setLastCanvasTapTime(double seconds) { assign(m_lastCanvasTapTime, seconds); }
    QPointF lastCanvasTapPoint() const { return m_lastCanvasTapPoint; }
    void setLastCanvasTapPoint(const QPointF& point) { assign(m_lastCanvasTapPoint, point); }
    bool isAdjustingLineWidth() const { return m_isAdjustingLineWidth; }
    void setAdjustingLineWidth(bool adjusting) { assign(m_isAdjustingLineWidth, adjusting); }
    bool capturedLineWidthUndoForCurrentDrag() const { return m_capturedLineWidthUndoForCurrentDrag; }
    void setCapturedLineWidthUndoForCurrentDrag(bool captured)
    {
        assign(m_capturedLineWidthUndoForCurrentDrag, captured);
    }

    // Background, and the stroke width kept for the stroke tools.
    bool backgroundEnabled() const { return m_backgroundEnabled; }
    void setBackgroundEnabled(bool enabled);
    bool backgroundAutoStyleEnabled() const { return m_backgroundAutoStyleEnabled; }
    void setBackgroundAutoStyleEnabled(bool enabled);
    int selectedBackgroundPresetID() const { return m_selectedBackgroundPresetID; }
    void setSelectedBackgroundPresetID(int id) { assign(m_selectedBackgroundPresetID, id); }
    double canvasPadding() const { return m_canvasPadding; }
    void setCanvasPadding(double padding) { assign(m_canvasPadding, padding); }
    double strokeToolLineWidth() const { return m_strokeToolLineWidth; }
    void setStrokeToolLineWidth(double width) { assign(m_strokeToolLineWidth, width); }
    double implicitBackgroundAmount() const { return m_implicitBackgroundAmount; }
    void setImplicitBackgroundAmount(double amount) { assign(m_implicitBackgroundAmount, amount); }
    bool implicitBackgroundEnabled() const { return m_implicitBackgroundEnabled; }
    void setImplicitBackgroundEnabled(bool enabled) { assign(m_implicitBackgroundEnabled, enabled); }
    double contentCornerRadius() const { return m_contentCornerRadius; }
    void setContentCornerRadius(double radius) { assign(m_contentCornerRadius, radius); }
    double contentShadowAmount() const { return m_contentShadowAmount; }
    void setContentShadowAmount(double amount) { assign(m_contentShadowAmount, amount); }

    // Panels and popovers.
    bool showBackgroundInspector() const { return m_showBackgroundInspector; }
    void setShowBackgroundInspector(bool show) { assign(m_showBackgroundInspector, show); }
    bool showThicknessPopover() const { return m_showThicknessPopover; }
    void setShowThicknessPopover(bool show) { assign(m_showThicknessPopover, show); }
    bool showColorPopover() const { return m_showColorPopover; }
    void setShowColorPopover(bool show) { assign(m_showColorPopover, show); }
    bool showTextColorPopover() const { return m_showTextColorPopover; }
    void setShowTextColorPopover(bool show) { assign(m_showTextColorPopover, show); }
    bool isRenamingFile() const { return m_isRenamingFile; }
    void setRenamingFile(bool renaming) { assign(m_isRenamingFile, renaming); }
    QString filenameDraft() const { return m_filenameDraft; }
    void setFilenameDraft(const QString& draft) { assign(m_filenameDraft, draft); }

    // Annotation clipboard.
    const std::optional<EditorAnnotation>& copiedAnnotation() const { return m_copiedAnnotation; }
    void setCopiedAnnotation(const std::optional<EditorAnnotation>& annotation)
    {
        assign(m_copiedAnnotation, annotation);
    }
    int pasteCount() const { return m_pasteCount; }
    void setPasteCount(int count) { assign(m_pasteCount, count); }

    // Window, zoom and pan.
    std::optional<qint64> hostWindowNumber() const { return m_hostWindowNumber; }
    void setHostWindowNumber(std::optional<qint64> number) { assign(m_hostWindowNumber, number); }
    double canvasZoom() const { return m_canvasZoom; }
    void setCanvasZoomValue(double zoom) { assign(m_canvasZoom, zoom); }
    std::optional<double> pinchStartZoom() const { return m_pinchStartZoom; }
    void setPinchStartZoom(std::optional<double> zoom) { assign(m_pinchStartZoom, zoom); }
    std::optional<QSizeF> pinchStartOffset() const { return m_pinchStartOffset; }
    void setPinchStartOffset(std::optional<QSizeF> offset) { assign(m_pinchStartOffset, offset); }
    std::optional<QPointF> pinchAnchorPoint() const { return m_pinchAnchorPoint; }
    void setPinchAnchorPoint(std::optional<QPointF> point) { assign(m_pinchAnchorPoint, point); }
    QSizeF canvasZoomOffset() const { return m_canvasZoomOffset; }
    void setCanvasZoomOffset(const QSizeF& offset) { assign(m_canvasZoomOffset, offset); }
    QSizeF canvasPanBaseSize() const { return m_canvasPanBaseSize; }
    void setCanvasPanBaseSize(const QSizeF& size) { assign(m_canvasPanBaseSize, size); }
    QRectF latestCanvasImageRect() const { return m_latestCanvasImageRect; }
    void setLatestCanvasImageRect(const QRectF& rect) { assign(m_latestCanvasImageRect, rect); }

    // Gesture and focus.
    bool isCanvasDragGestureActive() const { return m_isCanvasDragGestureActive; }
    // Ending the gesture (by a release or a cancellation) finishes a move or resize it left open,
    // unless a text move is running.
    void setCanvasDragGestureActive(bool active);
    bool isInlineTextFocused() const { return m_isInlineTextFocused; }
    void setInlineTextFocused(bool focused) { assign(m_isInlineTextFocused, focused); }
    bool isFilenameFocused() const { return m_isFilenameFocused; }
    void setFilenameFocused(bool focused) { assign(m_isFilenameFocused, focused); }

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
    // Records a snapshot captured earlier, once the change it precedes has happened; its
    // fileBytesLeft are the file's bytes after that change.
    void recordUndoSnapshot(const EditorSnapshot& snapshot);
    void performUndo();
    void performRedo();

    // Canvas geometry and hit testing; `imageRect` is the image on the canvas after zoom and pan.
    std::optional<QSizeF> imagePointSize();
    // The decoded screenshot, decoded again only when its file changed; none when unreadable.
    std::optional<LoadedImage> screenshotImage() { return m_imageCache.image(m_fileURL); }
    // Whether the screenshot is an image too large to decode within the decode limit.
    bool isScreenshotTooLarge() { return m_imageCache.isTooLarge(m_fileURL); }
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
    // Some stored value changed; emitted once per event-loop turn.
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
    bool assign(T& field, const T& value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (field == value)
                return false;
        }
        field = value;
        markChanged();
        return true;
    }
    void markChanged(bool inlineTextOnly = false);
    void setMonitor(MonitorToken& field, QObject* token);
    void setFileURL(const QString& fileURL) { assign(m_fileURL, fileURL); }
    // Makes the state and the file equal to the snapshot, given the file's current bytes; the bytes
    // the file holds then, or none when the write failed and nothing changed.
    std::optional<QByteArray> restore(const EditorSnapshot& snapshot, const QByteArray& onDisk);
    // Undo and redo alike: applies the last entry of `from` and records the state it replaced as
    // the last entry of `to`.
    void stepThroughHistory(QList<EditorSnapshot>& from, QList<EditorSnapshot>& to);
    QSizeF textBoxSizeFor(const EditorAnnotation& annotation, const QRectF& imageRect);
    // Applies `change` to the draft style and, unless a box is being typed, to the selected text.
    void applyTextStyleChange(const QString& logMessage, const std::function<void(EditorTextStyle&)>& change);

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
    bool m_changePending = false;
    bool m_otherThanInlineTextChanged = false;
    bool m_changedOnlyInlineText = false;

    std::unique_ptr<DrawingGesture> m_drawingGesture;
    std::unique_ptr<AnnotationMoveResize> m_moveResize;
    std::unique_ptr<TextMoveSessionHandler> m_textMove;
    std::unique_ptr<EditorSelection> m_selection;
    std::unique_ptr<InlineTextEditing> m_inlineText;
    std::unique_ptr<CanvasZoom> m_zoom;
    std::unique_ptr<AnnotationClipboard> m_clipboard;
    std::unique_ptr<CropCommand> m_crop;
    std::unique_ptr<EditorKeyboardShortcuts> m_keyboardShortcuts;

    // Document.
    QString m_fileURL;
    QList<EditorAnnotation> m_annotations;
    std::optional<EditorAnnotation> m_draftAnnotation;
    QList<QPointF> m_draftPenPoints;
    // Tool and style.
    std::optional<EditorTool> m_tool;
    QColor m_selectedColor = Qt::black;
    double m_lineWidth = 5;
    bool m_shapeFillEnabled = false;
    double m_shapeFillOpacity = 1.0;
    // Inline text.
    std::optional<QPointF> m_inlineTextAnchor;
    QString m_inlineTextValue;
    std::optional<QUuid> m_editingTextAnnotationID;
    std::optional<double> m_inlineTextWidthNormalized;
    int m_inlineTextSelectAllToken = 0;
    EditorTextStyle m_inlineTextDraftStyle;
    // Status text.
    std::optional<QString> m_saveMessage;
    QTimer m_saveMessageTask;
    // Hover.
    std::optional<QPointF> m_hoverPointInCanvas;
    std::optional<QPointF> m_hoverPointInImageNormalized;
    // Monitors.
    MonitorToken m_keyboardMonitor;
    MonitorToken m_trackpadPanMonitor;
    MonitorToken m_localMouseDraggedMonitor;
    MonitorToken m_globalMouseDraggedMonitor;
    MonitorToken m_localMouseUpMonitor;
    MonitorToken m_globalMouseUpMonitor;
    // History.
    QList<EditorSnapshot> m_undoStack;
    QList<EditorSnapshot> m_redoStack;
    // Selection.
    std::optional<QUuid> m_selectedAnnotationID;
    QSet<QUuid> m_selectedAnnotationIDs;
    // Interactions.
    std::optional<TextMoveSession> m_textMoveSession;
    std::optional<QUuid> m_activeAnnotationEditID;
    std::optional<AnnotationEditMode> m_activeAnnotationEditMode;
    std::optional<AnnotationResizeHandle> m_activeResizeHandle;
    std::optional<EditorAnnotation> m_activeAnnotationStart;
    QHash<QUuid, EditorAnnotation> m_activeGroupAnnotationStarts;
    bool m_activeAnnotationHasMutated = false;
    double m_lastCanvasTapTime = 0;
    QPointF m_lastCanvasTapPoint;
    bool m_isAdjustingLineWidth = false;
    bool m_capturedLineWidthUndoForCurrentDrag = false;
    // Background.
    bool m_backgroundEnabled = false;
    bool m_backgroundAutoStyleEnabled = true;
    int m_selectedBackgroundPresetID = 1;
    double m_canvasPadding = 44;
    double m_strokeToolLineWidth = 5;
    double m_implicitBackgroundAmount = 0.36;
    bool m_implicitBackgroundEnabled = true;
    double m_contentCornerRadius = 0;
    double m_contentShadowAmount = 0;
    // Panels.
    bool m_showBackgroundInspector = false;
    bool m_showThicknessPopover = false;
    bool m_showColorPopover = false;
    bool m_showTextColorPopover = false;
    bool m_isRenamingFile = false;
    QString m_filenameDraft;
    // Clipboard.
    std::optional<EditorAnnotation> m_copiedAnnotation;
    int m_pasteCount = 0;
    // Window, zoom and pan.
    std::optional<qint64> m_hostWindowNumber;
    double m_canvasZoom = 1.0;
    std::optional<double> m_pinchStartZoom;
    std::optional<QSizeF> m_pinchStartOffset;
    std::optional<QPointF> m_pinchAnchorPoint;
    QSizeF m_canvasZoomOffset = QSizeF(0, 0);
    QSizeF m_canvasPanBaseSize = QSizeF(0, 0);
    QRectF m_latestCanvasImageRect;
    // Gesture and focus.
    bool m_isCanvasDragGestureActive = false;
    bool m_isInlineTextFocused = false;
    bool m_isFilenameFocused = false;
};
