#pragma once

#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldView.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class EditorState;
class InlineTextFieldCoordinator;

// The box in which text is typed on the canvas while the editor holds an inline text anchor: the
// inline text view in the box's frame, on a translucent white rectangle with an accent outline
// centred on its edge. The box owns no state: it shows the editor's inline text, draft style and
// colour, writes every edit into the editor's inline text value, and commits or cancels through
// the editor.
class InlineTextEditorView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double backgroundOpacity = 0.82;
    static constexpr double outlineOpacity = 0.95;
    static constexpr double outlineWidth = 2;
    static QString placeholderText();

    InlineTextEditorView(EditorState& state, QWidget* parent);
    ~InlineTextEditorView() override;

    // Shows the box at `frame` (canvas points, in the parent's coordinates) for the image drawn in
    // `imageRect`, creating its text view when the box appears.
    void present(const QRectF& frame, const QRectF& imageRect);
    // Removes the box and its text view; the next present() starts a new one.
    void dismiss();
    bool isPresented() const { return m_container != nullptr; }
    QRectF frame() const { return m_frame; }
    InlineEditingTextViewContainer* container() const { return m_container; }

    // The description of the text view for the editor's current state.
    InlineTextFieldView fieldView(const QRectF& imageRect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorState& m_state;
    QRectF m_frame;
    std::unique_ptr<InlineTextFieldCoordinator> m_coordinator;
    QPointer<InlineEditingTextViewContainer> m_container;
};
