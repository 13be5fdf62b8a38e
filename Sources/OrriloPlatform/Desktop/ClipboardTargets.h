#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;

// The clipboard's targets worth keeping once the application has gone: each format of the copied
// data under the target names programs paste it by.
namespace ClipboardTargets {

struct Kept
{
    // The target's name, an atom's.
    QByteArray name;
    // The format of the data it carries.
    QString format;
};

// An image file is kept in its own format, an image Qt holds as PNG alone: any other would be
// encoded for the keeper, which for a large screenshot takes longer than the exit may wait. Each
// name once, the file's own format first.
QList<Kept> toKeep(const QMimeData& data);
// The target's bytes as they are at hand, without encoding anything; empty when they are not.
QByteArray bytesAtHand(const QMimeData& data, const Kept& target);

} // namespace ClipboardTargets
