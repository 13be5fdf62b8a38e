#pragma once

#include <QString>

// A file path taken apart: its folder, its name without the last extension, and that extension.
// New names are put together by plain concatenation, so text in a name (such as "%1") is never
// read as a placeholder.
struct FileNameParts
{
    QString folder;
    QString base;
    QString extension;

    explicit FileNameParts(const QString& path);

    // ".png", or nothing without an extension.
    QString dottedExtension() const;
    // `name` in the same folder.
    QString sibling(const QString& name) const;
    // `newBase` with this extension, in the same folder.
    QString siblingWithBase(const QString& newBase) const;
};
