#pragma once

#include "Editor/Model/EditorAnnotation.h"

#include <QByteArray>
#include <QList>

// One entry of the undo and redo history: the screenshot file's bytes, the annotations and the
// background settings. Snapshots of equal file bytes share one copy of them.
struct EditorSnapshot
{
    QByteArray imageData;
    QList<EditorAnnotation> annotations;
    bool backgroundEnabled = false;
    bool backgroundAutoStyleEnabled = true;
    int backgroundPresetID = 1;
    double canvasPadding = 44;
    double implicitBackgroundAmount = 0.36;
    bool implicitBackgroundEnabled = true;
    double cornerRadius = 0;
    double shadowAmount = 0;
    // Not restored: the file's bytes as the editor left them after the step this entry takes back.
    // Undo and redo write imageData only over these, never over a file another program changed.
    QByteArray fileBytesLeft;
};
