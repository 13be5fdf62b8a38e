#include "UI/Island/FileNameDisplay.h"

#include <QFileInfo>

namespace FileNameDisplay {

QString singleLine(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20)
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
