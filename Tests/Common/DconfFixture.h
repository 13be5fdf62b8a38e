#pragma once

#include <QByteArray>
#include <QString>

// Writes a dconf database as GNOME keeps one, made by dconf's own compiler from a key file
// ("[org/gnome/gnome-screenshot]" groups, GVariant text values); returns whether it was made.
bool writeDconfDatabase(const QString& path, const QByteArray& keyFile);
