#pragma once

#include "Models/ScreenshotItem.h"

#include <QString>

// A screenshot moved to the Trash that can still be put back.
struct DeletedScreenshotRecord
{
    ScreenshotItem item;
    QString originalURL;
    QString trashedURL;
};
