/*
 * Builds log labels from the tool's raw name and the first characters of the upper-cased id.
 */
#include "Editor/Model/EditorAnnotation.h"

QString EditorAnnotation::label() const { return toRawValue(tool) + QLatin1Char('#') + shortID(id); }

QString EditorAnnotation::shortID(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().left(6); }
