/*
 * Loads decoder plugins by file name from a folder, with one Slot per format, all guarded by a
 * single mutex. The first call to decoder for a format attempts the load once. Later calls return
 * the stored result, null included, so a failing plugin is logged once and never retried.
 * setFolder affects only loads not yet attempted.
 */
#include "OrriloPlatform/Imaging/ImageDecoderPlugins.h"

#include "OrriloPlatform/Imaging/ImageDecoderPlugin.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Storage/MainBundle.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>

namespace ImageDecoderPlugins {
namespace {

struct Slot
{
    const char* fileName;
    const char* formatName;
    // Set before loading, so a failed load is remembered and not repeated.
    bool attempted = false;
    ImageDecoderPlugin* decoder = nullptr;
    // Never deleted: the plugin stays loaded until the process ends. Held here, not dropped, so
    // that a leak checker sees it is still in use.
    QPluginLoader* loader = nullptr;
};

QMutex& mutex()
{
    static QMutex instance;
    return instance;
}

// With only one format, every value maps to the HEIF slot.
Slot& slot(Format)
{
    static Slot heif{"liborrilo-heif-decoder.so", "HEIC"};
    return heif;
}

QString& configuredFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString folder()
{
    QMutexLocker lock(&mutex());
    if (!configuredFolder().isEmpty())
        return configuredFolder();
    return MainBundle::main().bundlePath() + QStringLiteral("/Contents/PlugIns");
}

void setFolder(const QString& folder)
{
    QMutexLocker lock(&mutex());
    configuredFolder() = folder;
}

ImageDecoderPlugin* decoder(Format format)
{
    // Read before locking, because folder takes the same non-recursive mutex itself.
    const QString pluginFolder = folder();
    QMutexLocker lock(&mutex());
    Slot& entry = slot(format);
    if (entry.attempted)
        return entry.decoder;
    entry.attempted = true;
    entry.loader = new QPluginLoader(pluginFolder + QLatin1Char('/') + QLatin1String(entry.fileName));
    QObject* instance = entry.loader->instance();
    entry.decoder = qobject_cast<ImageDecoderPlugin*>(instance);
    if (!entry.decoder)
        SystemLog::log(QStringLiteral("Failed to load the %1 decoder: %2")
                           .arg(QLatin1String(entry.formatName),
                                instance ? QStringLiteral("not a decoder plugin") : entry.loader->errorString()));
    return entry.decoder;
}

bool isLoaded(Format format)
{
    QMutexLocker lock(&mutex());
    return slot(format).decoder != nullptr;
}

} // namespace ImageDecoderPlugins
