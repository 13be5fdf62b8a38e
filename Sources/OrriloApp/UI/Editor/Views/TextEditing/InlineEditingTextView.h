#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <memory>

class DeferredParagraphLayout;
class InlineTextLines;

// The multi-line text view of the inline text editor: plain text only, no frame, no insets and no
// scrolling of its own (its box is sized to fit the text), laid out for the same 72-dpi device as
// the text boxes drawn on the canvas, so a font and a width wrap and measure here exactly as they do
// there. The view may cover only a band of the box (the part in view): it then shows the lines that
// lie there.
// With a layout scale the text is laid out in the font's own points (image points) in a width
// `layoutWidth / scale` and shown `scale` times as large, as the canvas shows committed text: lines
// break while typing where they break once the text is committed.
// The view draws and places its caret from lines it breaks itself a few at a time (InlineTextLines):
// a key lays out the lines it changes, a long paste the lines in view. Paragraphs are laid out the
// base class's way only for the base class's own work that reads them (see DeferredParagraphLayout).
// Return and keypad Enter commit, Escape cancels, whatever modifiers are held.
class InlineEditingTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit InlineEditingTextView(QWidget* parent = nullptr);
    ~InlineEditingTextView() override;

    std::function<void()> onCommit;
    std::function<void()> onCancel;

    // Font, text colour, caret colour and alignment of the whole text and of what is typed next.
    void applyActiveEditorStyle(const QFont& font, const QColor& textColor, EditorTextAlignment alignment);
    EditorTextAlignment textAlignment() const { return m_alignment; }
    // Lines wrap at this width (the box's width in canvas points, which may hold a fraction) instead
    // of the view's whole-pixel width; 0 wraps at the view's width.
    void setLayoutWidth(double width);
    double layoutWidth() const { return m_layoutWidth; }
    // How many times larger than its font's points the text is shown (1 by default).
    void setLayoutScale(double scale);
    double layoutScale() const { return m_scale; }
    // How far below the box's top the view lies, in points (0 by default).
    void setShownTop(int top);
    int shownTop() const { return m_shownTop; }
    // The caret's rectangle in the viewport, as shown (below the viewport when the caret lies below
    // the lines in view).
    QRectF shownCursorRect() const;
    // Where the lines the view has broken so far start in the text: those of the part in view and
    // above it.
    QList<int> shownLineStarts() const;
    // Viewport positions as shown to the base class's layout units and back.
    QPointF layoutPosition(const QPointF& shown) const;
    QRectF shownRect(const QRectF& layoutRect) const;
    QColor textColor() const { return m_textColor; }
    // The text as toPlainText() gives it, read out of the document once per change.
    const QString& plainText() const;

    // Text as pasted: line breaks kept (any convention becomes "\n"), tabs kept, every other
    // control character dropped.
    static QString pastableText(const QString& text);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // The view started or stopped being where the user types (not when a menu opens over it or the
    // window loses the focus).
    void editingDidBegin();
    void editingDidEnd();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void blinkCaret();

    // Scrolls the base class to the paragraph at the view's top.
    void keepTopLineInView();
    void applyLayoutWidth();
    // The lines' font, alignment and width follow the view's.
    void restyleLines();
    void takeOverRepaints();
    void noteChange(int position);
    void repaintChangedLines();
    // The caret's rectangle at text position `position`, as shown.
    QRectF shownCaretAt(int position) const;
    // While an input method composes, its text shows inside a paragraph the base class lays out:
    // the view then draws the paragraphs the base class's way.
    void paintLaidOutParagraphs(QPainter& painter, const QRect& area);
    double shownInset() const;
    // Where the first line's top-left corner is shown.
    QPointF shownOrigin() const;
    QPointF layoutOrigin() const;
    // `event` at its position in layout units.
    std::unique_ptr<QMouseEvent> inLayoutUnits(const QMouseEvent& event) const;

    DeferredParagraphLayout* m_paragraphs = nullptr;
    std::unique_ptr<InlineTextLines> m_lines;
    mutable QString m_plainText;
    mutable bool m_plainTextStale = true;
    bool m_composing = false;
    EditorTextAlignment m_alignment = EditorTextAlignment::leading;
    QColor m_textColor = Qt::black;
    double m_layoutWidth = 0;
    double m_scale = 1;
    int m_shownTop = 0;
    // The line at the view's top (in the scroll bar's count) and its paragraph.
    int m_topLine = 0;
    int m_topParagraph = 0;
    // Repaints follow the lines a change touched instead of the whole paragraph.
    bool m_ownsRepaints = false;
    int m_changeFrom = -1;
    QRectF m_shownCaret;
    // The caret is drawn here, in the text colour (the base class draws it in the default pen).
    QTimer m_caretBlink;
    bool m_caretOn = true;
    static constexpr int caretWidth = 2;
};
