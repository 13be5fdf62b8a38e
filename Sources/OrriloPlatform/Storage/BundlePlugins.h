#pragma once

#include <QString>

class QObject;

// The plugins shipped in the bundle's Contents/PlugIns: each is loaded when it is first needed and
// kept until the process ends, so the libraries behind it (libheif, libsecret, Qt Network) stay out
// of the process until then, and out of its start.
namespace BundlePlugins {

// The plugin's instance, loaded at the first call for its file name; null when it cannot be loaded
// (logged once, as `what`). Thread-safe.
QObject* instance(const QString& fileName, const QString& what);
// Whether the plugin has been loaded in this process.
bool isLoaded(const QString& fileName);

// The folder the plugins are loaded from: the bundle's Contents/PlugIns unless set. A program that
// runs outside the bundle (a test) names the bundle's folder before the first use.
QString folder();
void setFolder(const QString& folder);

} // namespace BundlePlugins
