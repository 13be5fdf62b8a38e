#pragma once

#include <QList>
#include <QPointF>
#include <QUuid>

// A move of one or more text boxes that follows the pointer in screen coordinates.
struct TextMoveSession
{
    QList<QUuid> annotationIDs;
    // The editor window in which the session started.
    qint64 hostWindowNumber = 0;
    // The pointer at the last applied step, in screen points (origin top-left, y down).
    QPointF lastScreenLocation;
    // Whether the session has pushed its one undo snapshot, that is, has moved anything.
    bool hasPushedUndo = false;
    bool startedFromSelectionRect = true;

    bool operator==(const TextMoveSession&) const = default;
};
