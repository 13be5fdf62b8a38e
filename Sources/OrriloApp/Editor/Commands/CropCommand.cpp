/*
 * Crops the rendered composition and writes the cut back over the screenshot. Inline text is
 * committed and the composition rendered first; pixelRect then turns the image-fraction rectangle
 * into whole pixels of the render, margin included. The cut is encoded in the file's own format
 * and rewritten, and only after that is the pre-crop snapshot recorded as an undo step. Each
 * failure goes through fail or its own logging and returns before the annotations or history
 * change.
 */
#include "Editor/Commands/CropCommand.h"

#include "Editor/Geometry/CanvasLayout.h"
#include "Editor/Geometry/RectGeometry.h"
#include "Editor/State/EditorState.h"

#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QFileInfo>
#include <QImage>

#include <cmath>

namespace {

// Arithmetic on fractions leaves edges a hair off whole pixels; such an edge is that pixel's.
double snapped(double pixels)
{
    // 239.9999999 snaps to 240, while 239.6 stays 239.6 and is later rounded outwards.
    const double whole = std::round(pixels);
    return std::abs(pixels - whole) < 1e-6 ? whole : pixels;
}

} // namespace

void CropCommand::fail(const QString& reason)
{
    m_state.flashSaveMessage(QStringLiteral("Crop failed"));
    m_state.log(QStringLiteral("crop failed: ") + reason);
}

QRectF CropCommand::pixelRect(const QRectF& crop, const QSize& renderedPixels, const QSizeF& imagePoints, double margin)
{
    // Clips the crop to the image, so a rectangle dragged past an edge keeps only its part inside
    // the image.
    const QRectF inImage = crop.intersected(QRectF(0, 0, 1, 1));
    const double sw = imagePoints.width();
    const double sh = imagePoints.height();
    // The negated comparisons also reject NaN sizes.
    if (!(inImage.width() > 0) || !(inImage.height() > 0) || !(sw > 0) || !(sh > 0) || !(sw + 2 * margin > 0)
        || !(sh + 2 * margin > 0))
        return QRectF();
    // The render is the image plus the margin on both sides. For an image 400 points wide, a
    // margin of 20 and a render 880 pixels wide, scaleX is 880 / 440 = 2, and a crop starting at
    // 0.25 starts at 20·2 + 400·2·0.25 = 240 pixels.
    const double scaleX = renderedPixels.width() / (sw + 2 * margin);
    const double scaleY = renderedPixels.height() / (sh + 2 * margin);
    const QRectF pixels(margin * scaleX + sw * scaleX * inImage.left(), margin * scaleY + sh * scaleY * inImage.top(),
                        sw * scaleX * inImage.width(), sh * scaleY * inImage.height());
    // Keeps only the pixels that really exist in the render.
    const QRectF visible = pixels.intersected(QRectF(QPointF(0, 0), QSizeF(renderedPixels)));
    if (visible.isEmpty())
        return QRectF();
    // Snapping before rounding outwards stops an edge a hair below 240 from pulling in pixel 239.
    return RectGeometry::integral(QRectF(QPointF(snapped(visible.left()), snapped(visible.top())),
                                         QPointF(snapped(visible.right()), snapped(visible.bottom()))));
}

void CropCommand::applyCrop(const QPointF& start, const QPointF& end)
{
    // Typed text still being edited becomes part of the render before it is cut.
    m_state.commitInlineTextIfNeeded(false);
    const std::optional<QSizeF> imagePoints = m_state.imagePointSize();
    const std::optional<QImage> rendered = imagePoints ? m_state.renderedImage() : std::nullopt;
    if (!rendered || rendered->isNull()) {
        fail(QStringLiteral("unable to render"));
        return;
    }
    const QRectF crop = RectGeometry::spanning(start, end);
    // A rectangle of exactly 0.01 is refused as well, and with no message.
    if (!(crop.width() > minimumNormalizedSide) || !(crop.height() > minimumNormalizedSide))
        return;
    // With no background there is no margin, and the render is the image alone.
    const double margin = m_state.backgroundEnabled() ? CanvasLayout::backgroundMargin(m_state.canvasPadding()) : 0;
    const QRectF pixels = pixelRect(crop, rendered->size(), *imagePoints, margin);
    // A cut one pixel wide or tall (or empty) is reported as failed.
    if (pixels.width() <= 1 || pixels.height() <= 1) {
        fail(QStringLiteral("invalid crop rect"));
        return;
    }
    // The cut keeps the composition's density, so its size in points is its pixels over that.
    const QImage cropped = rendered->copy(pixels.toRect());
    if (cropped.isNull()) {
        fail(QStringLiteral("invalid crop rect"));
        return;
    }
    // The encoding follows the file's extension.
    const std::optional<QByteArray> data = EditorState::imageData(cropped, QFileInfo(m_state.fileURL()).suffix());
    if (!data) {
        fail(QStringLiteral("image encoding"));
        return;
    }
    // The state before the crop, recorded as the undo step only once the new bytes are in place.
    std::optional<EditorSnapshot> before = m_state.captureSnapshot();
    QString error;
    if (!m_state.rewriteScreenshot(*data, &error)) {
        SystemLog::log(QStringLiteral("Failed to crop screenshot: ") + error);
        m_state.flashSaveMessage(QStringLiteral("Crop failed"));
        m_state.log(QStringLiteral("crop failed: ") + error);
        return;
    }
    if (before) {
        // The snapshot also carries the bytes now on disk.
        before->fileBytesLeft = *data;
        m_state.recordUndoSnapshot(*before);
    }
    // The annotations are cleared because they are pixels of the file now, and redo is dropped
    // because its states belong to the old image.
    m_state.setAnnotations({});
    m_state.setDraftAnnotation(std::nullopt);
    m_state.clearRedoStack();
    m_state.applyAutomaticBackgroundStyleIfNeeded();
    m_state.notifySaved();
    m_state.flashSaveMessage(QStringLiteral("Cropped"));
    m_state.log(QStringLiteral("crop succeeded"));
}
