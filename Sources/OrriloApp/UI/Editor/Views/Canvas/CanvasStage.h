#pragma once

#include "Editor/Rendering/EditorBackgroundStyle.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

// Everything the canvas draws beneath the annotations: its base, the background stage with its
// wash, and the screenshot with its corner radius and shadow, laid out in canvas points.
struct CanvasStage
{
    QSizeF canvasSize;
    // Device pixels per canvas point of the surface it is drawn on.
    double devicePixelRatio = 1;
    QRectF stageRect;
    QRectF imageRect;
    bool backgroundEnabled = false;
    int backgroundPresetID = 0;
    bool washEnabled = true;
    double washAmount = 0;
    double cornerRadius = 0;
    EditorBackgroundStyle::ContentShadow shadow;
    // The decoded screenshot; null when the file could not be read or decoded.
    QImage image;

    bool operator==(const CanvasStage& other) const;
};
