#include "OrriloPlatform/Desktop/ClipboardTargets.h"

#include "OrriloPlatform/Desktop/PasteboardPicture.h"

#include <QMimeData>

namespace ClipboardTargets {
namespace {

const QString qtImage = QStringLiteral("application/x-qt-image");
const QString plainText = QStringLiteral("text/plain");

} // namespace

QList<Kept> toKeep(const QMimeData& data)
{
    QStringList formats = data.formats();
    if (const auto* picture = qobject_cast<const PasteboardPicture*>(&data))
        formats.removeIf([picture](const QString& format) {
            return (picture->isImageType(format) && format != picture->ownType())
                   || format == PasteboardPicture::timestampTarget();
        });
    QList<Kept> kept;
    const auto add = [&kept](const QByteArray& name, const QString& format) {
        for (const Kept& target : std::as_const(kept))
            if (target.name == name)
                return;
        kept.append({name, format});
    };
    for (const QString& format : std::as_const(formats)) {
        if (format == qtImage || format == QLatin1String("image/png"))
            add(QByteArrayLiteral("image/png"), format);
        else if (format == plainText)
            for (const QByteArray& name :
                 {QByteArrayLiteral("UTF8_STRING"), QByteArrayLiteral("text/plain;charset=utf-8"),
                  QByteArrayLiteral("text/plain"), QByteArrayLiteral("STRING"), QByteArrayLiteral("TEXT")})
                add(name, format);
        else
            add(format.toUtf8(), format);
    }
    return kept;
}

QByteArray bytesAtHand(const QMimeData& data, const Kept& target)
{
    // Qt's own image would be encoded to be read.
    if (target.format == qtImage)
        return {};
    if (target.format == plainText)
        return target.name == "STRING" ? data.text().toLatin1() : data.text().toUtf8();
    return data.data(target.format);
}

} // namespace ClipboardTargets
