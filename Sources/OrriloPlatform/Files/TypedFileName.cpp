#include "OrriloPlatform/Files/TypedFileName.h"

namespace TypedFileName {
namespace {

bool isControl(QChar c)
{
    const char16_t code = c.unicode();
    return code <= 0x1F || (code >= 0x7F && code <= 0x9F);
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
    name = spaced.trimmed();

    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
        ++dots;
    return name.mid(dots);
}

} // namespace TypedFileName
