#pragma once

#include <QPlainTextDocumentLayout>
#include <functional>

class QTextBlock;

// The text box's document layout. A paragraph is laid out here only while the base text view does
// work that reads its lines (the pointer, moving the caret by lines, an input method composing);
// otherwise its height comes from the lines the text box lays out itself a few at a time. A key in
// a long paragraph then lays out the lines it changes, not the whole paragraph again.
class DeferredParagraphLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit DeferredParagraphLayout(QTextDocument* document);

    // The height of a paragraph that is not laid out here, in layout units.
    std::function<double(const QTextBlock&)> paragraphHeight;
    // While on, a paragraph asked for is laid out as the plain text layout lays it out.
    void setLayingOut(bool on) { m_layingOut = on; }
    bool isLayingOut() const { return m_layingOut; }

    // A paragraph not laid out has no width: the base view then leaves its caret where it is.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool m_layingOut = false;
    int m_blockCount = 1;
};
