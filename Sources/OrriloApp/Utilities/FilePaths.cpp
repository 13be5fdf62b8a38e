/*
 * Normalises paths by making them absolute and cleaning them, and detects hidden names by their
 * leading dot.
 */
#include "Utilities/FilePaths.h"

#include <QDir>
#include <QFileInfo>

namespace FilePaths {

QString standardized(const QString& path)
{
    // An empty path stays empty rather than being made absolute.
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isHidden(const QString& path) { return QFileInfo(path).fileName().startsWith(QLatin1Char('.')); }

} // namespace FilePaths
