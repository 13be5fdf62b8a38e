#include "UI/Island/Preview/FolderAccessRecoveryView.h"

#include "UI/Common/ContinuousRoundedRect.h"
#include "UI/Common/DropShadow.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Island/IslandFont.h"
#include "UI/Island/Preview/FolderAccessButton.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr qreal glyphSize = 21;
constexpr qreal cardCornerRadius = 14;
constexpr qreal buttonMargin = FolderAccessButton::margin;

QFont titleFont() { return IslandFont::system(13, QFont::DemiBold); }
QFont explanationFont() { return IslandFont::system(11); }
QFont pathFont() { return IslandFont::system(10); }

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// What to show, from the whole card down to what a small preview can hold. A sentence is never
// cut to a single line: the explanation shows on two lines or more, or not at all.
struct Variant
{
    bool glyph;
    int lines;
    bool path;
    qreal spacing;
    qreal horizontalInset;
    qreal verticalInset;
};

constexpr Variant variants[] = {
    {true, 3, true, 8, 14, 12},  {true, 2, true, 8, 14, 12},  {false, 3, true, 6, 12, 10},
    {false, 2, true, 5, 12, 10}, {false, 0, true, 5, 10, 10}, {false, 0, false, 5, 10, 8},
};

} // namespace

QString FolderAccessRecoveryView::titleText() { return QCoreApplication::translate("Island", "Folder Access Needed"); }

QString FolderAccessRecoveryView::explanationText()
{
    return QCoreApplication::translate("Island",
                                       "Allow access to your screenshot folder so the island can display captures.");
}

FolderAccessRecoveryView::FolderAccessRecoveryView(std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_button(new FolderAccessButton(std::move(action), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FolderAccessRecoveryView::setFolderPath(const QString& folderPath)
{
    if (folderPath == m_folderPath)
        return;
    m_folderPath = folderPath;
    relayout();
}

void FolderAccessRecoveryView::setTokens(const IslandThemeTokens& tokens)
{
    m_button->setTokens(tokens);
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    update();
}

QStringList FolderAccessRecoveryView::explanationLines(qreal width, int maximumLines)
{
    QStringList lines;
    if (maximumLines <= 0 || width <= 0)
        return lines;
    const QString text = explanationText();
    QTextLayout layout(text, explanationFont());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            // The last allowed line takes the rest of the text, shortened.
            const QString rest = text.mid(line.textStart()).trimmed();
            lines.append(QFontMetricsF(explanationFont()).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

FolderAccessRecoveryView::Layout FolderAccessRecoveryView::layoutFor(const QSizeF& available, const QString& folderPath)
{
    const QSizeF buttonSize = FolderAccessButton::bodySize();
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    const qreal lineHeight = QFontMetricsF(explanationFont()).lineSpacing();
    const qreal pathHeight = QFontMetricsF(pathFont()).height();

    Layout layout;
    for (const Variant& variant : variants) {
        const qreal contentWidth = std::max(available.width() - 2 * variant.horizontalInset, 0.0);
        const int neededLines = int(explanationLines(contentWidth, 3).size());
        const int lines = std::min(variant.lines, neededLines);
        const bool path = variant.path && !folderPath.isEmpty();
        QList<qreal> pieces;
        if (variant.glyph)
            pieces.append(glyphSize);
        pieces.append(titleHeight);
        if (lines > 0)
            pieces.append(lines * lineHeight);
        pieces.append(buttonSize.height());
        if (path)
            pieces.append(pathHeight);
        qreal height = 2 * variant.verticalInset + variant.spacing * (pieces.size() - 1);
        for (qreal piece : pieces)
            height += piece;
        const bool last = &variant == &variants[std::size(variants) - 1];
        if (height > available.height() && !last)
            continue;

        layout.showsGlyph = variant.glyph;
        layout.explanationLines = lines;
        layout.showsPath = path;
        layout.card = QRectF(0, (available.height() - height) / 2, available.width(), height);
        qreal y = layout.card.top() + variant.verticalInset;
        const qreal left = variant.horizontalInset;
        auto take = [&](qreal pieceHeight) {
            const QRectF piece(left, y, contentWidth, pieceHeight);
            y += pieceHeight + variant.spacing;
            return piece;
        };
        if (variant.glyph)
            layout.glyph = take(glyphSize);
        layout.title = take(titleHeight);
        if (lines > 0)
            layout.explanation = take(lines * lineHeight);
        const QRectF buttonRow = take(buttonSize.height());
        layout.button = QRectF(buttonRow.center().x() - buttonSize.width() / 2, buttonRow.top(), buttonSize.width(),
                               buttonSize.height());
        if (path)
            layout.path = take(pathHeight);
        break;
    }
    return layout;
}

void FolderAccessRecoveryView::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void FolderAccessRecoveryView::relayout()
{
    m_layout = layoutFor(QSizeF(size()), m_folderPath);
    m_button->setGeometry(
        m_layout.button.adjusted(-buttonMargin, -buttonMargin, buttonMargin, buttonMargin).toAlignedRect());
    update();
}

void FolderAccessRecoveryView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPainterPath card = ContinuousRoundedRect::path(m_layout.card, cardCornerRadius);
    DropShadow::paint(painter, card, QColor::fromRgbF(0, 0, 0, float(m_tokens.shadowOpacity * 0.25)), 10,
                      QPointF(0, 3));
    painter.fillPath(card, withOpacity(m_tokens.surfaceBackground, 0.7));
    QPen edge(withOpacity(m_tokens.innerStrokeColor, 0.9), 0.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    edge.setMiterLimit(10);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ContinuousRoundedRect::path(m_layout.card.adjusted(0.4, 0.4, -0.4, -0.4), cardCornerRadius));

    if (m_layout.showsGlyph) {
        const QRectF glyph(m_layout.glyph.center() - QPointF(glyphSize / 2, glyphSize / 2),
                           QSizeF(glyphSize, glyphSize));
        SymbolImage::paint(painter, QStringLiteral("lock.shield"), glyph, withOpacity(m_tokens.iconSecondary, 0.88),
                           SymbolImage::Weight::medium);
    }
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(titleFont());
    painter.setPen(withOpacity(m_tokens.textPrimary, 0.92));
    painter.drawText(m_layout.title, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(titleFont()).elidedText(titleText(), Qt::ElideRight, m_layout.title.width()));

    if (m_layout.explanationLines > 0) {
        painter.setFont(explanationFont());
        painter.setPen(withOpacity(m_tokens.textSecondary, 0.9));
        const qreal lineHeight = QFontMetricsF(explanationFont()).lineSpacing();
        const QStringList lines = explanationLines(m_layout.explanation.width(), m_layout.explanationLines);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF line(m_layout.explanation.left(), m_layout.explanation.top() + i * lineHeight,
                              m_layout.explanation.width(), lineHeight);
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
        }
    }
    if (m_layout.showsPath) {
        painter.setFont(pathFont());
        painter.setPen(withOpacity(m_tokens.textSecondary, 0.76));
        painter.drawText(
            m_layout.path, Qt::AlignHCenter | Qt::AlignVCenter,
            QFontMetricsF(pathFont())
                .elidedText(FileNameDisplay::singleLine(m_folderPath), Qt::ElideMiddle, m_layout.path.width()));
    }
}
