#pragma once

#include "OrriloPlatform/Imaging/LoadedImage.h"

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// The one image reader of the application: what Qt reads (PNG, JPEG, TIFF, ...), and through
// what is loaded at first need, HEIC (a plugin) and the first page of a PDF (a helper process).
// Safe on any thread.
//
// Every decode is bounded: only regular files are opened (never blocking on a FIFO or device), a
// decoded image holds at most allocationLimitBytes() (a larger one gives none, as an undecodable
// file does), and a PDF page render (in a helper process) is abandoned when the caller asks, after
// renderBudgetMilliseconds, or once abandonAll() was called.
namespace ImageLoader {

using AbandonCheck = std::function<bool()>;

// The whole image at full resolution (a PDF page at 144 dpi, at most 8192 pixels along either
// side); none when the file does not read as an image.
std::optional<LoadedImage> load(const QString& path, const AbandonCheck& shouldAbandon = {});
// The image scaled to fit within `boundingPixels` (aspect ratio kept; never larger than the full
// image), decoded at the reduced size where the format allows it (JPEG, PDF, HEIC with a large
// enough embedded thumbnail) so the full image is not held. pointSize is that of the full image.
// None as well when the bounding size is empty.
std::optional<LoadedImage> loadFitting(const QString& path, QSize boundingPixels,
                                       const AbandonCheck& shouldAbandon = {});

// The decode limit, in megabytes of decoded pixels: set once as Qt's allocation limit at start.
constexpr int decodeLimitMegabytes = 256;
void applyDecodeLimit();
// Qt's image allocation limit, which bounds every decode here.
qint64 allocationLimitBytes();
// Whether the file is an image that Qt reads but whose decoded pixels would pass that limit (so it
// decodes to none).
bool exceedsAllocationLimit(const QString& path);
// The format the file reads as ("png", "jpeg", ..., "pdf", "heif"), judged by its header alone
// without decoding it: a signature a reader knows and, where the header declares it, a size within
// the decode limit. None for a file whose header reads as no image. A file whose header is whole
// may still fail to decode.
std::optional<QByteArray> formatByHeader(const QString& path);
// How long one PDF page render may take before it is abandoned.
constexpr int renderBudgetMilliseconds = 4000;

// Abandons every decode under way and every later one (called as the application quits).
void abandonAll();

// Loads what the first read of a file in the process would otherwise load while a user waits for
// its picture (every image format plugin and its libraries, which a read that lets the content
// decide the format asks in turn), by reading a small picture held in memory. Any thread.
void prepareDecoders();

} // namespace ImageLoader
