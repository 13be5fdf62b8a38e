#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorBackgroundPreset.h"
#include "Editor/Rendering/EditorBackgroundStyle.h"

#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QImage>
#include <QList>
#include <optional>

// Everything the flattened image is made of.
struct EditorRenderInput
{
    LoadedImage source;
    QList<EditorAnnotation> annotations;
    bool backgroundEnabled = false;
    double canvasPadding = 44;
    EditorBackgroundPreset backgroundPreset;
    bool implicitBackgroundEnabled = true;
    double implicitBackgroundAmount = 0.36;
    double cornerRadius = 0;
    EditorBackgroundStyle::ContentShadow shadow;
    EditorTextStyle draftTextStyle;
};

// Flattens the background, the image with its corner radius and shadow, and the annotations into
// one image. Its size in points is the image's plus the margin on every side (the margin only with
// the background on); its pixels follow the source's own density, so a 2x screenshot stays 2x and
// the result carries that density (device pixel ratio and resolution).
namespace EditorRenderer {

std::optional<QImage> render(const EditorRenderInput& input);
// Pixels per point of a loaded image; none when its point size is not positive.
std::optional<double> pixelDensity(const LoadedImage& image);

} // namespace EditorRenderer
