#pragma once

#include "UI/Editor/Views/Canvas/CanvasStage.h"

#include <QImage>
#include <QRect>
#include <optional>

// Draws the canvas stage into an image of the canvas's size in device pixels, kept until the stage
// changes: a paint then only copies it, however large the screenshot. Where the screenshot is shown
// smaller than its pixels, the visible part is scaled down once (with area averaging) and kept
// until the zoom, the pan or the canvas size change.
class CanvasStageRenderer
{
public:
    static constexpr double canvasCornerRadius = 12;

    // The stage's image (device pixel ratio set), drawn anew only when `stage` differs from the
    // last one.
    const QImage& image(const CanvasStage& stage);

    // How many times the stage and the screenshot's scaled copy were drawn (for tests and
    // benchmarks).
    int renderCount() const { return m_renderCount; }
    int scaleCount() const { return m_scaleCount; }
    // The screenshot's part as last scaled down (null before any).
    const QImage& scaledScreenshot() const { return m_scaled; }

private:
    QImage render(const CanvasStage& stage);
    void drawScreenshot(QPainter& painter, const CanvasStage& stage);
    const QImage& scaledRegion(const QImage& source, const QRect& sourceRect, const QSize& targetPixels);

    struct ScaledKey
    {
        qint64 source = 0;
        QRect sourceRect;
        QSize target;
        bool operator==(const ScaledKey&) const = default;
    };

    std::optional<CanvasStage> m_stage;
    QImage m_image;
    std::optional<ScaledKey> m_scaledKey;
    QImage m_scaled;
    int m_renderCount = 0;
    int m_scaleCount = 0;
};
