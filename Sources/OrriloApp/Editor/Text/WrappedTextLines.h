#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <memory>
#include <unordered_map>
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
//
// Breaking can stop after a budget of characters and resume later: a long text is then broken in
// slices, and the lines come out the same.
class WrappedTextLines
{
public:
    WrappedTextLines(const QFont& font, EditorTextAlignment alignment, double lineWidth, const QPaintDevice* device);
    ~WrappedTextLines();
    WrappedTextLines(const WrappedTextLines&) = delete;
    WrappedTextLines& operator=(const WrappedTextLines&) = delete;

    // Replaces the text, breaking again only the lines the difference can move. With a budget, lines
    // are broken until they hold that many characters (at least one line), and the rest wait for
    // continueBreaking(); without one, every line.
    void setText(const QString& text, qsizetype budget = unlimited);
    // Breaks the lines still to break, as many as the budget allows, at least one.
    void continueBreaking(qsizetype budget = unlimited);
    static constexpr qsizetype unlimited = -1;
    bool isComplete() const { return m_resumeAt < 0; }
    // How much of the text the lines broken so far hold.
    qsizetype brokenLength() const { return isComplete() ? m_text.size() : m_resumeAt; }
    const QString& text() const { return m_text; }

    // The lines broken so far.
    int lineCount() const { return int(m_lines.size()); }
    // Where each line starts in the text.
    QList<int> lineStarts() const;
    // The lines' heights with font leading, added up.
    double height() const { return m_height; }
    // How many lines the last setText() broken afresh (every line on the first), its continuations
    // included.
    int linesBrokenByLastChange() const { return m_linesBrokenByLastChange; }
    // The first line the last setText() broke afresh, and whether the lines below it moved (else
    // only the lines it broke afresh changed).
    int firstLineOfLastChange() const { return m_firstChangedLine; }
    bool lastChangeMovedLinesBelow() const { return m_lastChangeMovedLines; }

    struct Placement
    {
        int start = 0;
        int length = 0;
        double top = 0;
        double height = 0;
    };
    Placement line(int index) const;
    // The line broken so far that holds the caret at text position `position` (a line's end belongs
    // to the next line unless a paragraph ends there); -1 past the lines broken so far.
    int lineAt(int position) const;
    // The line at height `y` below the first line's top, the nearest one above or below the lines.
    int lineAtHeight(double y) const;
    // Where the caret at `position` stands across line `index`, from the line's left edge.
    double cursorX(int index, int position) const;

    // Draws the lines with the first one's top-left corner at `topLeft`, in the painter's pen: those
    // that meet the painter's device and clip, the characters from `selectionStart` to
    // `selectionEnd` in `selected`.
    void draw(QPainter& painter, const QPointF& topLeft, int selectionStart = 0, int selectionEnd = 0,
              const QTextCharFormat& selected = QTextCharFormat()) const;

private:
    // A line keeps where it lies, not its glyphs: a long text would hold hundreds of megabytes of
    // them. The few lines drawn are laid out again from the same stretch, which breaks them the same.
    struct Line
    {
        int start = 0;
        int length = 0;
        // The end of the stretch of text the break was found in.
        int lookedAtEnd = 0;
        bool rightToLeft = false;
        double height = 0;
        // The heights of the lines above, added up.
        double top = 0;
    };
    // The lines of the text before a change, which breaking after the change may meet again: from
    // `from` on, at their old positions, `shift` characters before where they now are.
    struct OldLines
    {
        std::vector<Line>* lines = nullptr;
        size_t from = 0;
        int changeEnd = 0;
        int shift = 0;
        // Where breaking the old text was to resume; below zero when it was complete.
        int resumeAt = -1;
    };
    // How breaking ended: at the end of the text, at an old line met again (kept with the rest),
    // or at the deadline.
    enum class Ending {
        finished,
        met,
        stopped,
    };

    std::unique_ptr<QTextLayout> layOut(int start, int end, bool rightToLeft) const;
    Line breakLine(int start, int paragraphEnd, bool rightToLeft) const;
    // Breaks lines from `start` into `into`, until the end of the text, an old line that starts
    // where a new one does (old.from then names it), or the budget is spent (m_resumeAt then names
    // where to go on).
    Ending breakFrom(int start, std::vector<Line>& into, OldLines& old, qsizetype budget);
    int paragraphEnd(int start) const;
    bool paragraphIsRightToLeft(int position) const;
    // Adds up the heights from line `index` on.
    void measureFrom(size_t index);
    // The laid-out line, from the few kept for drawing or laid out again.
    const QTextLayout& drawnLayout(const Line& line) const;

    QFont m_font;
    Qt::Alignment m_alignment;
    double m_lineWidth = 0;
    const QPaintDevice* m_device = nullptr;
    int m_firstStretch = 0;
    QString m_text;
    std::vector<Line> m_lines;
    // Where the next line to break starts; below zero once every line is broken.
    int m_resumeAt = -1;
    // The old lines that breaking, stopped for its budget, may still meet again.
    std::vector<Line> m_pendingLines;
    OldLines m_pending;
    double m_height = 0;
    int m_linesBrokenByLastChange = 0;
    int m_firstChangedLine = 0;
    bool m_lastChangeMovedLines = true;
    // Lines laid out for drawing, by where they start; a change of the text drops those from the first
    // line it breaks again.
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> m_drawn;
};
