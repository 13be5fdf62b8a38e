#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <functional>

// Breaks text into lines at word boundaries for a width. Line breaks in the text start new lines
// (an empty paragraph is an empty line); with a line limit the last kept line takes the rest of
// the text, cut with an ellipsis.
namespace OnboardingTextLayout {

struct Line
{
    QString text;
    qreal width = 0;
};

QList<Line> wrap(const QString& text, const QFont& font, qreal width, int maximumLines = 0);
// The text `compose` makes around `part`, with the middle of `part` left out (an ellipsis in its
// place) as little as needed for the text to wrap into `maximumLines` lines of `width`; with
// only an ellipsis left of `part`, whatever `compose` makes of it.
QString elideMiddleToFit(const std::function<QString(const QString&)>& compose, const QString& part, const QFont& font,
                         qreal width, int maximumLines);
// The text as one piece that lines break only where nothing else fits (a path): its spaces hold
// together, and no line ends after one of its slashes or other marks.
QString keptTogether(const QString& text);
// The text as written again, without what `keptTogether` put in.
QString asWritten(const QString& text);
// The widest paragraph on a single line.
qreal naturalWidth(const QString& text, const QFont& font);

} // namespace OnboardingTextLayout
