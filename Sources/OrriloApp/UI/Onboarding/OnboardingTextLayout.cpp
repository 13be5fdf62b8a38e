#include "UI/Onboarding/OnboardingTextLayout.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

namespace OnboardingTextLayout {

QList<Line> wrap(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    QList<Line> result;
    const QFontMetricsF metrics(font);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            result.append(Line{});
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString lineText = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            result.append({lineText, metrics.horizontalAdvance(lineText)});
        }
        layout.endLayout();
    }
    if (maximumLines > 0 && result.size() > maximumLines) {
        QStringList rest;
        for (qsizetype index = maximumLines - 1; index < result.size(); ++index)
            rest.append(result[index].text);
        result.resize(maximumLines);
        Line& last = result.last();
        last.text = metrics.elidedText(rest.join(QLatin1Char(' ')), Qt::ElideRight, width);
        last.width = metrics.horizontalAdvance(last.text);
    }
    return result;
}

qreal naturalWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    return std::ceil(widest);
}

} // namespace OnboardingTextLayout
