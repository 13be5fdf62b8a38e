#pragma once

#include "OrriloPlatform/Imaging/ImageDecodeRequest.h"
#include "OrriloPlatform/Imaging/LoadedImage.h"

#include <QtPlugin>
#include <optional>

class QIODevice;

// A decoder for a format whose library only some users need (PDF, HEIC): built as a plugin inside
// the bundle and loaded at its first use, so the libraries stay out of memory until then.
class ImageDecoderPlugin
{
public:
    virtual ~ImageDecoderPlugin() = default;
    // The first image (page) of the file open on `file`, within the request's bounds; none when it
    // does not decode, is larger than the limit or was abandoned. Safe on any thread.
    virtual std::optional<LoadedImage> decode(QIODevice& file, const ImageDecodeRequest& request) = 0;
};

#define ImageDecoderPlugin_iid "app.orrilo.ImageDecoderPlugin/1.0"
Q_DECLARE_INTERFACE(ImageDecoderPlugin, ImageDecoderPlugin_iid)
