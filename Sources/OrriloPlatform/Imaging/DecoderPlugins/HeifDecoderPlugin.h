#pragma once

#include "OrriloPlatform/Imaging/ImageDecoderPlugin.h"

#include <QObject>

// HEIC (and other HEIF images) through libheif: the primary image, or an embedded thumbnail when
// one is large enough for the size it is shown at.
class HeifDecoderPlugin : public QObject, public ImageDecoderPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ImageDecoderPlugin_iid FILE "HeifDecoderPlugin.json")
    Q_INTERFACES(ImageDecoderPlugin)

public:
    std::optional<LoadedImage> decode(QIODevice& file, const ImageDecodeRequest& request) override;
};
