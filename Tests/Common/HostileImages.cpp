/*
 * Writes files whose content is a format's signature followed by one unit repeated up to the
 * requested size, cut inside a unit if needed. head and unit give the bytes for each kind. write
 * streams them in pieces of about one mebibyte, so memory stays bounded whatever the size.
 */
#include "HostileImages.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace HostileImages {
namespace {

// Only the PNG kind gets the PNG signature; every other kind starts with the same two JPEG bytes.
QByteArray head(Kind kind)
{
    return kind == Kind::pngEmptyChunks ? QByteArray("\x89PNG\r\n\x1a\n", 8) : QByteArray("\xff\xd8", 2);
}

// The unit repeated after the head.
QByteArray unit(Kind kind)
{
    switch (kind) {
    case Kind::jpegFillBytes:
        return QByteArray(1, '\xff');
    case Kind::jpegRestartMarkers:
        return QByteArray("\xff\xd0\xff\xd1\xff\xd2\xff\xd3\xff\xd4\xff\xd5\xff\xd6\xff\xd7", 16);
    case Kind::jpegEmptySegments:
        return QByteArray("\xff\xe0\x00\x02", 4);
    case Kind::jpegLongSegments:
        // A unit of 4 + 65533 = 65537 bytes, so 16 units fill the first piece: 2 + 16 × 65537 =
        // 1048594 bytes.
        return QByteArray("\xff\xe1\xff\xff", 4) + QByteArray(0xffff - 2, 'x');
    case Kind::pngEmptyChunks:
        return QByteArray("\x00\x00\x00\x00tEXt\x00\x00\x00\x00", 12);
    }
    // Reached only for a value outside the enumerators; an empty unit would make the modulo in
    // write divide by zero.
    return {};
}

} // namespace

QList<Kind> kinds()
{
    return {Kind::jpegFillBytes, Kind::jpegRestartMarkers, Kind::jpegEmptySegments, Kind::jpegLongSegments,
            Kind::pngEmptyChunks};
}

const char* name(Kind kind)
{
    switch (kind) {
    case Kind::jpegFillBytes:
        return "JPEG of fill bytes";
    case Kind::jpegRestartMarkers:
        return "JPEG of restart markers";
    case Kind::jpegEmptySegments:
        return "JPEG of empty application segments";
    case Kind::jpegLongSegments:
        return "JPEG of the longest application segments";
    case Kind::pngEmptyChunks:
        return "PNG of empty chunks";
    }
    return "";
}

QString extension(Kind kind) { return kind == Kind::pngEmptyChunks ? QStringLiteral("png") : QStringLiteral("jpg"); }

bool write(Kind kind, const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Only the first piece starts with the head; later pieces are rebuilt from `repeated` alone.
    QByteArray piece = head(kind);
    const QByteArray repeated = unit(kind);
    constexpr qsizetype pieceBytes = 1024 * 1024;
    qint64 written = 0;
    while (written < size) {
        // Tops the piece up with whole units until it reaches at least pieceBytes, so a piece can
        // run slightly over.
        while (piece.size() < pieceBytes)
            piece += repeated;
        // Only what is still owed is written, so the last piece can end inside a unit.
        const qint64 count = std::min<qint64>(piece.size(), size - written);
        // A short write reports false, e.g. when a file-size limit is reached, and the partial
        // file is left behind.
        if (file.write(piece.constData(), count) != count)
            return false;
        written += count;
        // The next piece goes on where this one stopped inside the unit.
        const qsizetype into = qsizetype((written - head(kind).size()) % repeated.size());
        piece = repeated.mid(into);
    }
    return true;
}

} // namespace HostileImages
