// The flattened image and the background values derived from the image.
#include "Editor/State/EditorState.h"

#include "Editor/Rendering/EditorBackgroundStyle.h"
#include "Editor/Rendering/EditorRenderer.h"

double EditorState::effectiveContentShadowOpacity() const
{
    return EditorBackgroundStyle::contentShadow(m_backgroundEnabled, m_contentShadowAmount).opacity;
}

double EditorState::effectiveContentShadowRadius() const
{
    return EditorBackgroundStyle::contentShadow(m_backgroundEnabled, m_contentShadowAmount).radius;
}

double EditorState::effectiveContentShadowYOffset() const
{
    return EditorBackgroundStyle::contentShadow(m_backgroundEnabled, m_contentShadowAmount).yOffset;
}

void EditorState::applyAutomaticBackgroundStyleIfNeeded()
{
    if (!m_backgroundAutoStyleEnabled)
        return;
    const EditorBackgroundStyle::AutomaticStyle style = EditorBackgroundStyle::automaticStyle(imagePointSize());
    setCanvasPadding(style.padding);
    setContentCornerRadius(style.cornerRadius);
    setContentShadowAmount(style.shadowAmount);
}

std::optional<QImage> EditorState::renderedImage()
{
    const std::optional<LoadedImage> source = m_imageCache.image(m_fileURL);
    if (!source)
        return std::nullopt;
    EditorRenderInput input;
    input.source = *source;
    input.annotations = m_annotations;
    input.backgroundEnabled = m_backgroundEnabled;
    input.canvasPadding = m_canvasPadding;
    input.backgroundPreset = selectedBackgroundPreset();
    input.implicitBackgroundEnabled = m_implicitBackgroundEnabled;
    input.implicitBackgroundAmount = m_implicitBackgroundAmount;
    input.cornerRadius = m_contentCornerRadius;
    input.shadow = EditorBackgroundStyle::contentShadow(m_backgroundEnabled, m_contentShadowAmount);
    input.draftTextStyle = m_inlineTextDraftStyle;
    return EditorRenderer::render(input);
}
