#pragma once

#include "Editor/State/EditorStatePart.h"

#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

// The text box open on the canvas: where it stands, what is typed in it, which annotation it edits.
// Typing changes this part alone, which the box shows itself.
class EditorInlineTextSession : public EditorStatePart
{
    Q_OBJECT

public:
    using EditorStatePart::EditorStatePart;

    std::optional<QPointF> anchor() const { return m_anchor; }
    void setAnchor(std::optional<QPointF> anchor);
    QString value() const { return m_value; }
    void setValue(const QString& value) { assign(m_value, value); }
    std::optional<QUuid> editingAnnotationID() const { return m_editingAnnotationID; }
    void setEditingAnnotationID(std::optional<QUuid> id);
    std::optional<double> widthNormalized() const { return m_widthNormalized; }
    void setWidthNormalized(std::optional<double> width) { assign(m_widthNormalized, width); }
    int selectAllToken() const { return m_selectAllToken; }
    void setSelectAllToken(int token) { assign(m_selectAllToken, token); }
    bool isFocused() const { return m_isFocused; }
    void setFocused(bool focused) { assign(m_isFocused, focused); }

signals:
    // The box opened or closed, or now edits another annotation: what the canvas under it hides
    // changed. Emitted after changed(), once per event-loop turn.
    void openingChanged();

protected:
    void announce() override;

private:
    std::optional<QPointF> m_anchor;
    QString m_value;
    std::optional<QUuid> m_editingAnnotationID;
    std::optional<double> m_widthNormalized;
    int m_selectAllToken = 0;
    bool m_isFocused = false;
    bool m_openingChanged = false;
};
