#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

// Text wrapped into lines of a fixed width, each line laid out and kept on its own, so that a change
// to the text breaks again only the lines it can move: from the first line that looked at the
// changed characters, until a line starts again where an old line started after the change.
//
// Each line is broken from its start over a stretch of the text ahead of it, long enough that the
// break lies well inside it; a line's break therefore depends only on the text from its start to
// the end of that stretch, and a text broken a change at a time gets the same lines as the same
// text broken at once. A line feed ends a paragraph; each paragraph takes its direction from its
// first strong character, as a whole-paragraph layout would.
class WrappedTextLines
{
public:
    WrappedTextLines(const QFont& font, EditorTextAlignment alignment, double lineWidth, const QPaintDevice* device);
    WrappedTextLines(const WrappedTextLines&) = delete;
    WrappedTextLines& operator=(const WrappedTextLines&) = delete;

    // Replaces the text, breaking again only the lines the difference can move.
    void setText(const QString& text);
    const QString& text() const { return m_text; }

    int lineCount() const { return int(m_lines.size()); }
    // Where each line starts in the text.
    QList<int> lineStarts() const;
    // The lines' heights with font leading, added up.
    double height() const { return m_height; }
    // How many lines the last setText() broken afresh (every line on the first).
    int linesBrokenByLastChange() const { return m_linesBrokenByLastChange; }
    // Draws the lines with the first one's top-left corner at `topLeft`, in the painter's pen.
    void draw(QPainter& painter, const QPointF& topLeft) const;

private:
    struct Line
    {
        int start = 0;
        int length = 0;
        // The end of the stretch of text the break was found in.
        int lookedAtEnd = 0;
        bool rightToLeft = false;
        double height = 0;
        std::unique_ptr<QTextLayout> layout;
    };

    Line breakLine(int start, int paragraphEnd, bool rightToLeft) const;
    // Breaks lines from `start` to the end of the text, or until a line starts where an old line at
    // or after `oldFrom` starts (shifted by `shift`), which is then kept with the rest.
    void breakFrom(int start, std::vector<Line>& oldLines, size_t oldFrom, int oldChangeEnd, int shift);
    int paragraphEnd(int start) const;
    bool paragraphIsRightToLeft(int position) const;
    void measure();

    QFont m_font;
    Qt::Alignment m_alignment;
    double m_lineWidth = 0;
    const QPaintDevice* m_device = nullptr;
    int m_firstStretch = 0;
    QString m_text;
    std::vector<Line> m_lines;
    double m_height = 0;
    int m_linesBrokenByLastChange = 0;
};
