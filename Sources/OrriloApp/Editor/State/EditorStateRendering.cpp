// The flattened image and the background values derived from the image.
#include "Editor/State/EditorState.h"

#include "Editor/Rendering/EditorBackgroundStyle.h"
#include "Editor/Rendering/EditorRenderer.h"

// Each of the three shadow getters asks EditorBackgroundStyle for the whole shadow from the
// background switch and amount and keeps one field. renderedImage fills its shadow with the same
// call, so the values agree.
double EditorState::effectiveContentShadowOpacity() const
{
    return EditorBackgroundStyle::contentShadow(m_document.backgroundEnabled(), m_document.contentShadowAmount())
        .opacity;
}

double EditorState::effectiveContentShadowRadius() const
{
    return EditorBackgroundStyle::contentShadow(m_document.backgroundEnabled(), m_document.contentShadowAmount())
        .radius;
}

double EditorState::effectiveContentShadowYOffset() const
{
    return EditorBackgroundStyle::contentShadow(m_document.backgroundEnabled(), m_document.contentShadowAmount())
        .yOffset;
}

void EditorState::applyAutomaticBackgroundStyleIfNeeded()
{
    // Does nothing unless automatic styling is on. Then padding, corner radius and shadow amount
    // are all overwritten together.
    if (!m_document.backgroundAutoStyleEnabled())
        return;
    // The style is chosen from the image's point size, which is passed as it is, even when empty.
    const EditorBackgroundStyle::AutomaticStyle style = EditorBackgroundStyle::automaticStyle(imagePointSize());
    setCanvasPadding(style.padding);
    setContentCornerRadius(style.cornerRadius);
    setContentShadowAmount(style.shadowAmount);
}

std::optional<QImage> EditorState::renderedImage()
{
    const std::optional<LoadedImage> source = m_imageCache.image(m_document.fileURL());
    // No image in the cache for the document's file means no rendering at all.
    if (!source)
        return std::nullopt;
    // Every document value that affects the output is gathered into one input for EditorRenderer,
    // with the shadow derived from the background switch and amount.
    EditorRenderInput input;
    input.source = *source;
    input.annotations = m_document.annotations();
    input.backgroundEnabled = m_document.backgroundEnabled();
    input.canvasPadding = m_document.canvasPadding();
    input.backgroundPreset = selectedBackgroundPreset();
    input.implicitBackgroundEnabled = m_document.implicitBackgroundEnabled();
    input.implicitBackgroundAmount = m_document.implicitBackgroundAmount();
    input.cornerRadius = m_document.contentCornerRadius();
    input.shadow =
        EditorBackgroundStyle::contentShadow(m_document.backgroundEnabled(), m_document.contentShadowAmount());
    // The tool's current text style, the same one measuredTextLayoutSize falls back to for
    // annotations without their own.
    input.draftTextStyle = m_toolStyle.textStyle();
    return EditorRenderer::render(input);
}
