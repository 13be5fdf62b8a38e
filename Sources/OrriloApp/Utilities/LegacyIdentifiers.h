#pragma once

#include <QString>

// Names the product used before it was renamed, so its folder and settings can be carried over.
namespace LegacyIdentifiers {

// "Velmora": the former application-support folder.
const QString& previousAppSupportFolderName();
// The former product's bundle identifier, the name of its defaults suite.
const QString& previousDefaultsSuiteName();

} // namespace LegacyIdentifiers
