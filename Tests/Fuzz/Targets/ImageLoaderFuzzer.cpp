// The image loader on any file contents, whatever its name says: it never crashes, stays within
// its bounds, and gives an image no larger than asked for.

#include "OrriloPlatform/Imaging/ImageDecoderPlugins.h"
#include "OrriloPlatform/Imaging/ImageLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    ImageDecoderPlugins::setFolder(QStringLiteral(ORRILO_DECODER_PLUGIN_DIR));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QSize bounding(280, 220);
    if (const auto fitting = ImageLoader::loadFitting(path, bounding)) {
        if (fitting->image.width() > bounding.width() || fitting->image.height() > bounding.height())
            std::abort();
    }
    if (const auto full = ImageLoader::load(path)) {
        if (qint64(full->image.sizeInBytes()) > ImageLoader::allocationLimitBytes())
            std::abort();
    }
    return 0;
}
