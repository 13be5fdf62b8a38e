#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

// The image files the application works with, recognised by the lower-cased extension.
namespace ImageFileTypes {

inline const QStringList& extensions()
{
    static const QStringList list{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                  QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("pdf")};
    return list;
}

// The last extension of the path, lower-cased ("" when there is none).
inline QString pathExtension(const QString& path) { return QFileInfo(path).suffix().toLower(); }

inline bool isImagePath(const QString& path) { return extensions().contains(pathExtension(path)); }

} // namespace ImageFileTypes
