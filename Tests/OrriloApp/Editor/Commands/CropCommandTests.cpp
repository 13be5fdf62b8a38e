/*
 * Tests for cropping the editor's screenshot through CropCommand, on an 800×600 quadrant PNG.
 * applyCrop takes two normalised corners in either order. A crop rewrites the file, drops the
 * annotations, clears redo and pushes one undo step whose undo and redo restore the exact bytes;
 * it also records the saved file, shows "Cropped" and logs the result. Cuts that are too small are
 * refused without a log line, cuts outside the image are logged as invalid, and file errors are
 * reported without touching the history. pixelRect turns a normalised rect into a pixel rect,
 * adding the margin, clamping to the image and rounding outwards.
 */
#include "Editor/Commands/CropCommand.h"
#include "EditorGestureFixture.h"
#include "StandardErrorCapture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// Decodes from memory, so the bytes compared are exactly the ones read from disk.
QImage decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

// Returns the format the reader detects from the content, not from the file name.
QByteArray formatOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

class Crop : public EditorGestureFixture
{
protected:
    Crop()
    {
        // Writes the image first and keeps its bytes, so later checks can compare the file byte
        // for byte; the state is built on the written file.
        screenshot = writeQuadrantPng(context.screenshotFolder() + QStringLiteral("/Quadrants.png"), QSize(800, 600));
        original = readFile(screenshot);
        state = context.makeState(screenshot);
        state->setHostWindowNumber(windowNumber);
    }

    CropCommand& crop() { return state->crop(); }

    // An entry on the redo stack, to see whether a crop keeps it.
    void leaveARedoStep()
    {
        // Snapshot, change, then undo leaves exactly one redo entry and an empty undo stack, so a
        // test can see whether a crop clears or keeps them.
        state->pushUndoSnapshot();
        state->setAnnotations({makeAnnotation(EditorTool::line, {0.1, 0.1}, {0.2, 0.2})});
        state->performUndo();
        ASSERT_EQ(state->redoStack().size(), 1);
        ASSERT_TRUE(state->undoStack().isEmpty());
    }

    QByteArray original;
};

} // namespace

TEST_F(Crop, ACropWritesTheAreaAndUndoAndRedoRestoreTheExactBytes)
{
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.2, 0.2});
    setAnnotations({box});
    leaveARedoStep();
    setAnnotations({box});
    newLogLines();
    // The corners come in reverse order; (0.5, 0.5) to (1, 1) is the bottom-right quarter, 400×300
    // px.
    crop().applyCrop({1.0, 1.0}, {0.5, 0.5});

    const QByteArray cropped = readFile(screenshot);
    EXPECT_EQ(formatOf(cropped), QByteArray("png"));
    const QImage image = decoded(cropped);
    EXPECT_EQ(image.size(), QSize(400, 300));
    // Both corner pixels of the cut are yellow, so the cut lies wholly in one quadrant.
    EXPECT_TRUE(colorNear(image.pixelColor(0, 0), Qt::yellow));
    EXPECT_TRUE(colorNear(image.pixelColor(399, 299), Qt::yellow));
    EXPECT_TRUE(state->annotations().isEmpty());
    // A crop clears the redo step left earlier and becomes the only undo step.
    EXPECT_TRUE(state->redoStack().isEmpty());
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_EQ(context.savedFiles, QStringList({screenshot}));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Cropped"));
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("crop succeeded")}));

    state->performUndo();
    // Undo restores the original bytes and the annotation; redo restores the cropped bytes and
    // drops it again.
    EXPECT_EQ(readFile(screenshot), original);
    EXPECT_EQ(state->annotations().size(), 1);
    state->performRedo();
    EXPECT_EQ(readFile(screenshot), cropped);
    EXPECT_TRUE(state->annotations().isEmpty());
}

TEST_F(Crop, RefusedCropsChangeNothingAndKeepTheHistory)
{
    leaveARedoStep();
    const struct
    {
        const char* name;
        QPointF start;
        QPointF end;
        std::optional<QString> logLine;
    } cases[] = {
        {"a hundredth wide", {0.2, 0.2}, {0.21, 0.6}, std::nullopt},
        {"a hundredth high", {0.2, 0.2}, {0.6, 0.21}, std::nullopt},
        {"wholly outside the image", {1.2, 0.2}, {1.5, 0.6}, QStringLiteral("crop failed: invalid crop rect")},
        {"a pixel wide inside", {0.9995, 0.2}, {1.3, 0.6}, QStringLiteral("crop failed: invalid crop rect")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        newLogLines();
        // Seeds a message, so a silent refusal is seen to leave it unchanged.
        state->flashSaveMessage(QStringLiteral("none"));
        crop().applyCrop(each.start, each.end);
        EXPECT_EQ(readFile(screenshot), original);
        EXPECT_EQ(state->redoStack().size(), 1);
        EXPECT_TRUE(state->undoStack().isEmpty());
        EXPECT_EQ(newLogLines(), each.logLine ? QStringList({*each.logLine}) : QStringList());
        EXPECT_EQ(state->saveMessage(), each.logLine ? QStringLiteral("Crop failed") : QStringLiteral("none"));
    }
    EXPECT_TRUE(context.savedFiles.isEmpty());
}

TEST_F(Crop, AMissingOrUnwritableFileIsReported)
{
    leaveARedoStep();
    const EditorAnnotation box = makeAnnotation(EditorTool::rectangle, {0.1, 0.1}, {0.2, 0.2});
    setAnnotations({box});
    {
        // Limits how large a file may be written while the scope lasts; the crop's write then
        // fails with "File too large", and the closing brace lifts the limit before the following
        // checks.
        const FileSizeLimit limit(1000);
        StandardErrorCapture errors;
        newLogLines();
        crop().applyCrop({0.0, 0.0}, {0.5, 0.5});
        EXPECT_TRUE(errors.text().contains("Failed to crop screenshot: File too large")) << errors.text().constData();
    }
    // The failed write leaves the file, the annotation and both history stacks as they were.
    EXPECT_EQ(readFile(screenshot), original);
    EXPECT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(state->redoStack().size(), 1);
    EXPECT_TRUE(state->undoStack().isEmpty());
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Crop failed"));
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("crop failed: File too large")}));

    ASSERT_TRUE(QFile::remove(screenshot));
    // With the file gone, the crop fails at rendering instead of writing, and the annotation is
    // still kept.
    crop().applyCrop({0.0, 0.0}, {0.5, 0.5});
    EXPECT_EQ(newLogLines(), QStringList({QStringLiteral("crop failed: unable to render")}));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Crop failed"));
    EXPECT_EQ(state->annotations().size(), 1);
}

TEST_F(Crop, TheBackgroundDoesNotMoveTheCutAndAutomaticStyleFollowsTheNewSize)
{
    // A crop with no background gives the reference image; undo then restores the full file.
    crop().applyCrop({0.25, 0.25}, {0.75, 0.75});
    const QImage plain = decoded(readFile(screenshot));
    state->performUndo();

    state->setBackgroundAutoStyleEnabled(false);
    state->setBackgroundEnabled(true);
    state->setCanvasPadding(44);
    // Corners and shadow are turned off, so padding is the only background setting left on; the
    // cut must still match the reference, so the background is not written into the file.
    state->setContentCornerRadius(0);
    state->setContentShadowAmount(0);
    crop().applyCrop({0.25, 0.25}, {0.75, 0.75});
    const QImage onBackground = decoded(readFile(screenshot));
    EXPECT_EQ(onBackground.convertToFormat(QImage::Format_RGB32), plain.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(plain.size(), QSize(400, 300));

    state->setBackgroundAutoStyleEnabled(true);
    crop().applyCrop({0.0, 0.0}, {0.5, 0.5});
    // With automatic style on, cropping to 400×300 is expected to set the padding to 28.
    EXPECT_EQ(state->canvasPadding(), 28);
}

TEST_F(Crop, TheFileKeepsItsFormatItsDensityAndItsPixels)
{
    // JPEG stays JPEG; other formats become PNG under their name.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    // The JPEG keeps its format, while the TIFF below is written back as PNG under its own name.
    const QString jpeg = saveImage(picture, context.screenshotFolder() + QStringLiteral("/Photo.jpg"), 72, "JPEG");
    std::unique_ptr<EditorState> photo = context.makeState(jpeg);
    photo->crop().applyCrop({0, 0}, {0.5, 0.5});
    EXPECT_EQ(formatOf(readFile(jpeg)), QByteArray("jpeg"));
    const QString tiff = saveImage(picture, context.screenshotFolder() + QStringLiteral("/Scan.tiff"), 72, "TIFF");
    std::unique_ptr<EditorState> scan = context.makeState(tiff);
    scan->crop().applyCrop({0, 0}, {0.5, 0.5});
    EXPECT_EQ(formatOf(readFile(tiff)), QByteArray("png"));

    // A 2x screenshot keeps its resolution: the cut is its own pixels, at 144 dpi.
    QImage sharp(400, 200, QImage::Format_RGB32);
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x)
            sharp.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    const QString retina = saveImage(sharp, context.screenshotFolder() + QStringLiteral("/Retina.png"), 144);
    std::unique_ptr<EditorState> dense = context.makeState(retina);
    // On the 400×200 image, 0.25 × 400 = 100 and 0.5 × 200 = 100, hence copy(100, 100, 200, 100)
    // below.
    dense->crop().applyCrop({0.25, 0.5}, {0.75, 1.0});
    const QImage result = decoded(readFile(retina));
    ASSERT_EQ(result.size(), QSize(200, 100));
    // dotsPerMeterX × 0.0254 converts to dots per inch, which must still be 144.
    EXPECT_EQ(qRound(result.dotsPerMeterX() * 0.0254), 144);
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), sharp.copy(100, 100, 200, 100));
}

TEST_F(Crop, TheCropToolCropsOnReleaseAndReturnsToSelectionMode)
{
    state->setTool(EditorTool::crop);
    // The fixture's drag delivers the press, move and release; the crop happens on release, then
    // the tool returns to selection mode.
    drag(canvas(0.0, 0.0), canvas(0.5, 0.5));
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_EQ(decoded(readFile(screenshot)).size(), QSize(400, 300));
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_FALSE(state->draftAnnotation());

    // A short drag keeps the tool and the file.
    state->setTool(EditorTool::crop);
    const QByteArray before = readFile(screenshot);
    // A one-point drag is too short to crop, so the tool and the file stay as they were.
    drag(canvas(0.2, 0.2), canvas(0.2, 0.2) + QPointF(1, 1));
    EXPECT_EQ(state->tool(), EditorTool::crop);
    EXPECT_EQ(readFile(screenshot), before);
}

TEST_F(Crop, PixelRectanglesAreClampedToTheImageAndRoundedOutwards)
{
    const struct
    {
        QRectF crop;
        QSize pixels;
        QSizeF points;
        double margin;
        QRectF expected;
    } cases[] = {
        {{0.5, 0.5, 0.5, 0.5}, {800, 600}, {800, 600}, 0, {400, 300, 400, 300}},
        {{0.5, 0.5, 0.9, 0.9}, {800, 600}, {800, 600}, 0, {400, 300, 400, 300}},
        {{0.1, 0.1, 0.2, 0.2}, {888, 688}, {800, 600}, 44, {124, 104, 160, 120}},
        {{0.1001, 0.1, 0.2, 0.2}, {1600, 1200}, {800, 600}, 0, {160, 120, 321, 240}},
        {{1.2, 0.2, 0.3, 0.3}, {800, 600}, {800, 600}, 0, {}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(CropCommand::pixelRect(each.crop, each.pixels, each.points, each.margin), each.expected);
}
