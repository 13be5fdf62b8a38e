/*
 * Splits a path once into absolute folder, base name and last extension, then rebuilds sibling
 * paths by concatenation.
 */
#include "Utilities/FileNameParts.h"

#include <QDir>
#include <QFileInfo>

FileNameParts::FileNameParts(const QString& path)
{
    const QFileInfo info(path);
    folder = info.absolutePath();
    extension = info.suffix();
    const QString name = info.fileName();
    // The extension and its dot are cut: "shot.final.png" gives base "shot.final" and extension
    // "png".
    base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

QString FileNameParts::dottedExtension() const
{
    return extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
}

QString FileNameParts::sibling(const QString& name) const { return QDir(folder).filePath(name); }

QString FileNameParts::siblingWithBase(const QString& newBase) const { return sibling(newBase + dottedExtension()); }
