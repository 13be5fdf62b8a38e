/*
 * Lays out onboarding text for a font and a width, with no state kept between calls. `wrap` breaks
 * each paragraph with QTextLayout and measures every line. `elideMiddleToFit` calls `wrap` with no
 * line limit to count lines, and binary-searches how wide a middle-elided part may stay.
 * `keptTogether` and `asWritten` add and strip the marks that hold a path in one piece, and
 * `naturalWidth` measures the widest paragraph unwrapped.
 */
#include "UI/Onboarding/OnboardingTextLayout.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>
#include <QtMath>

namespace OnboardingTextLayout {

// A `maximumLines` of zero or less means no limit.
QList<Line> wrap(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    QList<Line> result;
    const QFontMetricsF metrics(font);
    // Each '\n' starts a paragraph, so "a\n\nb" gives three lines, the middle one empty with width
    // 0, and a trailing newline gives an empty last line.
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
            // Trimmed so that the space at a break is neither shown nor counted in the measured
            // width.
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

QString elideMiddleToFit(const std::function<QString(const QString&)>& compose, const QString& part, const QFont& font,
                         qreal width, int maximumLines)
{
    const QFontMetricsF metrics(font);
    // Counts every line `compose` makes around the candidate; `maximumLines` is checked here, not
    // in `wrap`.
    const auto fits = [&](const QString& candidate) {
        return wrap(compose(candidate), font, width, 0).size() <= maximumLines;
    };
    const qreal partWidth = metrics.horizontalAdvance(part);
    // A part wider than all the lines together never fits whole; nor is it laid out whole.
    if (partWidth <= width * maximumLines && fits(part))
        return compose(part);
    const auto elided = [&](int partLimit) {
        const QString text = metrics.elidedText(part, Qt::ElideMiddle, partLimit);
        // `elidedText` returns an empty string when not even an ellipsis fits the limit; the part
        // then becomes a lone ellipsis.
        return text.isEmpty() ? QString(QChar(0x2026)) : text;
    };
    // The widest part that fits, in whole points: a longer part never takes fewer lines.
    int fitting = 0;
    // The search bound in whole points is the part's own width or all lines together, whichever is
    // smaller: a 300pt part on two 100pt lines gives 200.
    int tooWide = int(std::min<qreal>(qCeil(partWidth), qCeil(width * maximumLines)));
    // When even the narrowest candidate fails, or there is no room to search, the text is composed
    // with that narrowest candidate.
    if (tooWide <= fitting || !fits(elided(fitting)))
        return compose(elided(fitting));
    // Bisection: `fitting` always holds a width known to fit, and the loop stops once the two
    // bounds are adjacent.
    while (tooWide - fitting > 1) {
        const int middle = fitting + (tooWide - fitting) / 2;
        if (fits(elided(middle)))
            fitting = middle;
        else
            tooWide = middle;
    }
    return compose(elided(fitting));
}

namespace {

constexpr QChar wordJoiner(0x2060);
constexpr QChar noBreakSpace(0x00A0);

} // namespace

QString keptTogether(const QString& text)
{
    QString kept;
    // Twice the size, since every character that is not a letter or number gains a joiner after
    // it.
    kept.reserve(text.size() * 2);
    for (const QChar character : text) {
        if (character == QLatin1Char(' ')) {
            kept += noBreakSpace;
            continue;
        }
        kept += character;
        // Lines may end after a slash, a dash, an ellipsis and the like; not in here.
        if (!character.isLetterOrNumber())
            kept += wordJoiner;
    }
    return kept;
}

QString asWritten(const QString& text)
{
    QString written = text;
    // Every no-break space becomes a plain space, including any that were in the text before
    // `keptTogether`.
    written.remove(wordJoiner);
    written.replace(noBreakSpace, QLatin1Char(' '));
    return written;
}

qreal naturalWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    // Rounded up to whole units so that a widget of this width does not wrap the text.
    return std::ceil(widest);
}

} // namespace OnboardingTextLayout
