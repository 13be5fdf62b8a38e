#pragma once

#include <QByteArray>
#include <QString>

// Writes a dconf database as GNOME keeps one, made by dconf's own compiler from a key file
// ("[org/gnome/gnome-screenshot]" groups, GVariant text values); returns whether it was made.
bool writeDconfDatabase(const QString& path, const QByteArray& keyFile);

// A dconf database written by hand as a hostile or damaged file may hold it, of about
// `totalSize` bytes: a chain of `depth` parent items whose key parts all name the same
// `partSize` bytes of the file, and below it as many string values as fit, whose own parts are
// windows into the same bytes. Each value's full key is then depth + 1 parts long, and a few
// thousand of the keys differ. When `screenshotFolder` is given, the file also holds
// /org/gnome/gnome-screenshot/auto-save-directory with that value, chained as dconf chains it.
QByteArray chainedDconfDatabase(qsizetype totalSize, int depth, int partSize, const QByteArray& screenshotFolder = {});
