/*
 * Converts between path bytes and QString so that any byte sequence survives the round trip.
 * decode keeps valid UTF-8 as Qt reads it and turns each other byte b into the lone surrogate
 * 0xDC00+b, and encode turns those escapes back into their bytes. hasUndecodableBytes, readable
 * and encode share the same scan, which skips a paired surrogate so that only a lone
 * U+DC80..U+DCFF counts as an escape. Each of them, and fileUrl, takes Qt's plain conversion when
 * no escape is found.
 */
#include "OrriloPlatform/Files/PathEncoding.h"

#include <QByteArrayView>

namespace {

// Bytes 0x80..0xFF map to 0xDC80..0xDCFF; an ASCII byte is always valid UTF-8 and is never
// escaped.
constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none: no overlong
// forms, no surrogates, nothing above U+10FFFF.
qsizetype validSequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype index) { return uchar(bytes.at(index)); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // With E0 the second byte starts at A0 to rule out overlong three-byte forms; with ED it
        // stops at 9F to rule out the surrogates U+D800..U+DFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // With F0 the second byte starts at 90 to rule out overlong four-byte forms; with F4 it
        // stops at 8F so nothing exceeds U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so its lead byte is escaped and the
    // scan resumes at the next byte.
    if (at + length > bytes.size())
        return 0;
    // Only the second byte has a narrower range.
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype next = at + 2; next < at + length; ++next)
        if (byte(next) < 0x80 || byte(next) > 0xBF)
            return 0;
    return length;
}

} // namespace

namespace PathEncoding {

QByteArray encode(const QString& path)
{
    if (!hasUndecodableBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(path).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype index = 0; index < path.size(); ++index) {
        const char16_t unit = path.at(index).unicode();
        // A high surrogate with its low half is one character, never an escape.
        if (QChar::isHighSurrogate(unit) && index + 1 < path.size() && path.at(index + 1).isLowSurrogate()) {
            ++index;
            continue;
        }
        if (unit >= firstEscape && unit <= lastEscape) {
            flushRun(index);
            // Example: U+DCE9 gives 0xDCE9 - 0xDC00 = the byte 0xE9.
            bytes.append(char(unit - 0xDC00));
            runStart = index + 1;
        }
    }
    flushRun(path.size());
    return bytes;
}

QString decode(const QByteArray& bytes)
{
    if (QByteArrayView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = validSequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text.append(QString::fromUtf8(bytes.constData() + runStart, at - runStart));
        // Example: in a Latin-1 "café" the final 0xE9 is a three-byte lead with no bytes after it,
        // so it becomes U+DCE9, after the valid run "caf" is decoded in one piece.
        text.append(QChar(char16_t(0xDC00 + uchar(bytes.at(at)))));
        runStart = ++at;
    }
    text.append(QString::fromUtf8(bytes.constData() + runStart, at - runStart));
    return text;
}

bool hasUndecodableBytes(const QString& path)
{
    for (qsizetype index = 0; index < path.size(); ++index) {
        const char16_t unit = path.at(index).unicode();
        if (QChar::isHighSurrogate(unit) && index + 1 < path.size() && path.at(index + 1).isLowSurrogate()) {
            ++index;
            continue;
        }
        if (unit >= firstEscape && unit <= lastEscape)
            return true;
    }
    return false;
}

QString readable(const QString& path)
{
    if (!hasUndecodableBytes(path))
        return path;
    QString text = path;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text.at(index).unicode();
        if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            ++index;
            continue;
        }
        if (unit >= firstEscape && unit <= lastEscape)
            text[index] = QChar(char16_t(0xFFFD));
    }
    return text;
}

QUrl fileUrl(const QString& path)
{
    if (!hasUndecodableBytes(path))
        return QUrl::fromLocalFile(path);
    // Percent-encoding the raw bytes while keeping '/' puts the file's own bytes into the URL.
    return QUrl::fromEncoded("file://" + encode(path).toPercentEncoding("/"));
}

} // namespace PathEncoding
