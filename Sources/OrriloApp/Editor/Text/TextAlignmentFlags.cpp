/*
 * Maps center to AlignHCenter and trailing to AlignRight; leading, and any value outside the
 * switch, gives AlignLeft.
 */
#include "Editor/Text/TextAlignmentFlags.h"

Qt::Alignment textAlignmentFlags(EditorTextAlignment alignment)
{
    switch (alignment) {
    case EditorTextAlignment::center:
        return Qt::AlignHCenter;
    case EditorTextAlignment::trailing:
        return Qt::AlignRight;
    case EditorTextAlignment::leading:
        break;
    }
    return Qt::AlignLeft;
}
