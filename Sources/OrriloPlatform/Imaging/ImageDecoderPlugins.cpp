#include "OrriloPlatform/Imaging/ImageDecoderPlugins.h"

#include "OrriloPlatform/Imaging/ImageDecoderPlugin.h"
#include "OrriloPlatform/Storage/BundlePlugins.h"

namespace ImageDecoderPlugins {
namespace {

const QString heifFileName = QStringLiteral("liborrilo-heif-decoder.so");

} // namespace

QString folder() { return BundlePlugins::folder(); }

void setFolder(const QString& folder) { BundlePlugins::setFolder(folder); }

ImageDecoderPlugin* decoder(Format)
{
    return qobject_cast<ImageDecoderPlugin*>(BundlePlugins::instance(heifFileName, QStringLiteral("HEIC decoder")));
}

bool isLoaded(Format) { return BundlePlugins::isLoaded(heifFileName); }

} // namespace ImageDecoderPlugins
