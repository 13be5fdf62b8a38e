#include "OrriloPlatform/Files/TypedFileName.h"

namespace TypedFileName {
namespace {

bool isControl(QChar c)
{
    const char16_t code = c.unicode();
    return code <= 0x1F || (code >= 0x7F && code <= 0x9F);
}

// Marks, embeddings, overrides and isolates: they reorder what the user sees, so that a name can
// pass for another extension ("gnp.exe" shown as "exe.png").
bool isDirectionalFormatting(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0x200E || code == 0x200F || code == 0x061C || (code >= 0x202A && code <= 0x202E)
           || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

QString cleaned(const QString& typed)
{
    QString name = typed.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));

    QString spaced;
    spaced.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isControl(name.at(i))) {
            spaced.append(name.at(i));
            continue;
        }
        spaced.append(QLatin1Char(' '));
        while (i + 1 < name.size() && isControl(name.at(i + 1)))
            ++i;
    }
    spaced.removeIf(isDirectionalFormatting);
    name = spaced.trimmed();

    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    return name.mid(dots);
}

} // namespace TypedFileName
