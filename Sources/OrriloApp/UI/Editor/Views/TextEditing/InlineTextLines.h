#pragma once

#include "Editor/Model/EditorTextAlignment.h"
#include "Editor/Text/WrappedTextLines.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>

class QTextBlock;

// The lines the text box shows, broken from its document's text a few at a time as they are
// needed: the lines of the part in view and those above it, not the rest of a long text. Heights
// are in layout units from the first line's top. The lines follow the document lazily: after a
// change, at the next question.
class InlineTextLines
{
public:
    // `text` gives the document's text as it is now.
    explicit InlineTextLines(std::function<QString()> text);

    // The text's font, alignment and wrapping width (layout units); the lines are broken anew.
    void setStyle(const QFont& font, EditorTextAlignment alignment, double width);
    // The document's text changed.
    void noteChange() { m_stale = true; }

    // The lines, broken at least down to `height` (or to the end of the text).
    const WrappedTextLines& through(double height);
    // The line holding the caret at `position`, broken unless that line lies below `lowest`; -1
    // then.
    int lineAt(int position, double lowest);
    // Where a paragraph starts; its lines are broken first.
    double paragraphTop(const QTextBlock& paragraph);
    // How tall a paragraph is; one line's height for a paragraph not broken yet, which lies below
    // anything shown.
    double paragraphHeight(const QTextBlock& paragraph);

private:
    WrappedTextLines& lines();
    // Breaks one more slice; false once every line is broken.
    bool breakMore();

    std::function<QString()> m_text;
    QFont m_font;
    EditorTextAlignment m_alignment = EditorTextAlignment::leading;
    double m_width = 0;
    std::unique_ptr<WrappedTextLines> m_lines;
    bool m_stale = true;
};
