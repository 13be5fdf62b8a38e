#include "UI/Island/FileNameDisplay.h"

#include <QFileInfo>

namespace FileNameDisplay {

QString singleLine(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        const char16_t code = c.unicode();
        if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            shown.append(c);
            shown.append(text.at(++index));
        }
        // Half a character: a byte of a file name that is no UTF-8.
        else if (c.isSurrogate())
            shown.append(QChar(char16_t(0xFFFD)));
        else if (code < 0x20)
            shown.append(QChar(char16_t(0x2400 + code)));
        else if (code == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else if (c.category() == QChar::Other_Control)
            shown.append(QChar(char16_t(0xFFFD)));
        // Embeddings, overrides and isolates (LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI) and the
        // line and paragraph separators.
        else if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069))
            continue;
        else if (code == 0x2028 || code == 0x2029)
            shown.append(QChar(char16_t(0x2424)));
        else
            shown.append(c);
    }
    return shown;
}

QString fileName(const QString& path) { return singleLine(QFileInfo(path).fileName()); }

} // namespace FileNameDisplay
