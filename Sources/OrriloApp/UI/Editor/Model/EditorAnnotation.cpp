/*
 * Labels an annotation as its tool's raw value, '#', and the first six characters of its
 * brace-less id in upper case.
 */
#include "UI/Editor/Model/EditorAnnotation.h"

QString EditorAnnotation::label() const
{
    return toRawValue(tool) + QLatin1Char('#') + id.toString(QUuid::WithoutBraces).toUpper().left(6);
}
