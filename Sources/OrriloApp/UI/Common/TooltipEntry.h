#pragma once

#include <QRectF>
#include <QString>
#include <QUuid>

// One tooltip request: a source's text and its frame in the host's coordinates.
struct TooltipEntry
{
    QUuid id;
    QString text;
    QRectF rect;

    bool operator==(const TooltipEntry&) const = default;
};
