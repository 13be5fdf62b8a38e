#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

class EditorState;

// Dragging selected text boxes by their box in selection mode. The session follows the pointer's
// absolute position on the screen, so the canvas gesture and the application's mouse monitors can
// both feed it, and it keeps working when the pointer leaves the canvas. Its first movement records
// the one undo step of the drag.
class TextMoveSessionHandler
{
public:
    // How far around the selected text's hit rectangle a press still starts a session.
    static constexpr double startAreaHorizontalGrowth = 24;
    static constexpr double startAreaVerticalGrowth = 20;

    explicit TextMoveSessionHandler(EditorState& state) : m_state(state) {}

    // Starts a session when the press (canvas points) calls for one. True when a session exists
    // after the call.
    bool beginTextMoveSessionIfNeeded(const QPointF& startLocation, const QRectF& imageRect);
    // Moves the session's annotations by the pointer's movement since the last step (screen points,
    // y down). False when there is no session or it belongs to another window.
    bool applyTextMoveSession(const QPointF& screenLocation);
    // Ends the session, logging why. Answers whether it moved anything; false without a session.
    bool endTextMoveSession(const QString& reason);

private:
    EditorState& m_state;
};
