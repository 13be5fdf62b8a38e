/*
 * Gives bounding rects from paragraphHeight for paragraphs that have no lines. On an edit it
 * clears the changed paragraphs rather than laying them out. While setLayingOut is on, both defer
 * to QPlainTextDocumentLayout. m_blockCount holds the last paragraph count, so documentSizeChanged
 * is emitted only when that count changes.
 */
#include "UI/Editor/Views/TextEditing/DeferredParagraphLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

DeferredParagraphLayout::DeferredParagraphLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document), m_blockCount(document->blockCount())
{
}

QRectF DeferredParagraphLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid())
        return QRectF();
    // The base layout answers while laying out, for a paragraph that already has lines, or when no
    // height function is set.
    if (m_layingOut || block.layout()->lineCount() > 0 || !paragraphHeight)
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isVisible())
        return QRectF();
    // As the plain text layout measures a paragraph: the document's margin below the last one.
    const double below = block.next().isValid() ? 0 : document()->documentMargin();
    // The rect has zero width, and its height is the supplied height plus any bottom margin.
    return QRectF(0, 0, 0, paragraphHeight(block) + below);
}

void DeferredParagraphLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* document = this->document();
    if (m_layingOut) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        m_blockCount = document->blockCount();
        return;
    }
    // The changed paragraphs are laid out again when something reads their lines.
    const QTextBlock last = document->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        block.clearLayout();
        // A cleared visible paragraph counts as one line and a hidden one counts as none.
        block.setLineCount(block.isVisible() ? 1 : 0);
        if (block == last)
            break;
    }
    // Only a change in the paragraph count reports a new document size.
    if (document->blockCount() != m_blockCount) {
        m_blockCount = document->blockCount();
        emit documentSizeChanged(documentSize());
    }
}
