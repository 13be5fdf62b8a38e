#pragma once

#include <QString>

class ImageDecoderPlugin;

// The decoders shipped in the bundle's Contents/PlugIns: plugins, each loaded when a file first
// needs it and kept until the process ends, and the PDF renderer, a helper program.
namespace ImageDecoderPlugins {

enum class Format { heif };

// The decoder for the format; null when its plugin cannot be loaded (logged once). Thread-safe.
ImageDecoderPlugin* decoder(Format format);
// Whether the format's plugin has been loaded in this process.
bool isLoaded(Format format);

// The folder the decoders are loaded from: the bundle's Contents/PlugIns unless set. A program
// that runs outside the bundle (a test) names the bundle's folder before the first decode.
QString folder();
void setFolder(const QString& folder);

} // namespace ImageDecoderPlugins
