#include "OrriloPlatform/Storage/BundlePlugins.h"

#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Storage/MainBundle.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>

namespace BundlePlugins {
namespace {

QMutex& mutex()
{
    static QMutex instance;
    return instance;
}

// Every plugin asked for, loaded or not: a failed load is not tried again.
QHash<QString, QObject*>& attempted()
{
    static QHash<QString, QObject*> plugins;
    return plugins;
}

// The loaders, never deleted: each plugin stays loaded until the process ends. Held here rather than
// dropped, so that a leak checker sees them still in use.
QList<QPluginLoader*>& loaders()
{
    // Never destroyed either: at exit the list would go before a leak checker looks.
    static auto* held = new QList<QPluginLoader*>;
    return *held;
}

QString& configuredFolder()
{
    static QString folder;
    return folder;
}

QString folderLocked()
{
    if (!configuredFolder().isEmpty())
        return configuredFolder();
    return MainBundle::main().bundlePath() + QStringLiteral("/Contents/PlugIns");
}

} // namespace

QObject* instance(const QString& fileName, const QString& what)
{
    QMutexLocker lock(&mutex());
    const auto found = attempted().constFind(fileName);
    if (found != attempted().cend())
        return *found;
    auto* loader = new QPluginLoader(folderLocked() + QLatin1Char('/') + fileName);
    loaders().append(loader);
    QObject* plugin = loader->instance();
    if (!plugin)
        SystemLog::log(QStringLiteral("Failed to load the %1: %2").arg(what, loader->errorString()));
    attempted().insert(fileName, plugin);
    return plugin;
}

bool isLoaded(const QString& fileName)
{
    QMutexLocker lock(&mutex());
    return attempted().value(fileName) != nullptr;
}

QString folder()
{
    QMutexLocker lock(&mutex());
    return folderLocked();
}

void setFolder(const QString& folder)
{
    QMutexLocker lock(&mutex());
    configuredFolder() = folder;
}

} // namespace BundlePlugins
