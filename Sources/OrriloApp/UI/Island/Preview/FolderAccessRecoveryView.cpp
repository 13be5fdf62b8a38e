/*
 * Shows a card asking for folder access: a lock glyph, a title, a wrapped and centred explanation,
 * the FolderAccessButton child and the folder path. layoutFor tries layouts from the most generous
 * downward and keeps the first that fits. It drops the glyph, then the path, only after every type
 * scale and spacing has failed. relayout, run on resize and on path changes, stores that Layout
 * and places the button. paintEvent draws everything from the stored Layout.
 */
#include "UI/Island/Preview/FolderAccessRecoveryView.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/ColorOpacity.h"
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
#include <optional>

namespace {

constexpr qreal cardCornerRadius = 14;
// The button widget is its body grown by this margin on each side.
constexpr qreal buttonMargin = FolderAccessButton::margin;

QFont titleFont(qreal size) { return IslandFont::system(size, QFont::DemiBold); }
QFont explanationFont(qreal size) { return IslandFont::system(size); }
QFont pathFont(qreal size) { return IslandFont::system(size); }

// The card's own sizes, and how far they may give: spacing first, from the card's own down to the
// tightest; then the type, each size scaled down to no less than the smallest.
struct Spacing
{
    qreal between;
    qreal horizontal;
    qreal vertical;
};
// Ordered from the card's own spacing to the tightest: the gap between pieces, the side inset,
// then the top and bottom inset.
constexpr Spacing spacings[] = {{8, 14, 12}, {7, 12, 10}, {6, 10, 8}, {5, 8, 6},
                                {4, 6, 5},   {3, 5, 4},   {3, 4, 3},  {3, 3, 3}};
// Type is scaled down in 5 percent steps to 70 percent.
constexpr qreal typeScales[] = {1.0, 0.95, 0.9, 0.85, 0.8, 0.75, 0.7};
constexpr qreal glyphFontSize = 21;
constexpr qreal titleFontSize = 13;
constexpr qreal explanationFontSize = 11;
constexpr qreal pathFontSize = 10;

qreal scaled(qreal size, qreal scale)
{
    // Sizes round to the nearest half point and never fall below smallestFontSize. For example, 13
    // × 0.85 = 11.05 becomes 11, and 21 × 0.7 = 14.7 becomes 14.5.
    return std::max(FolderAccessRecoveryView::smallestFontSize, std::round(size * scale * 2) / 2);
}

// What the card holds besides title, explanation and button: the glyph goes first, then the path.
struct Extras
{
    bool glyph;
    bool path;
};
// Both extras first, then the path only, then neither, so the glyph is the first to go.
constexpr Extras extras[] = {{true, true}, {false, true}, {false, false}};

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
    AccessibleControl::attach(this, QAccessible::Grouping)->setName(titleText());
    setAccessibleDescription(explanationText());
}

void FolderAccessRecoveryView::setFolderPath(const QString& folderPath)
{
    // An unchanged path returns early. Otherwise the description gains the one-line path, and a
    // relayout follows because the path row only exists for a non-empty path.
    if (folderPath == m_folderPath)
        return;
    m_folderPath = folderPath;
    AccessibleText::setDescription(this,
                                   explanationText() + QLatin1Char(' ') + FileNameDisplay::singleLine(folderPath));
    relayout();
}

void FolderAccessRecoveryView::setTokens(const IslandThemeTokens& tokens)
{
    // The button gets the tokens before the equality check; only this view's own repaint is
    // skipped for equal tokens.
    m_button->setTokens(tokens);
    if (tokens == m_tokens)
        return;
    m_tokens = tokens;
    update();
}

QStringList FolderAccessRecoveryView::explanationLines(qreal width, qreal fontSize)
{
    QStringList lines;
    // A width of zero or less gives no lines. That happens whenever the side insets eat all the
    // width.
    if (width <= 0)
        return lines;
    const QString text = explanationText();
    QTextLayout layout(text, explanationFont(fontSize));
    QTextOption option(Qt::AlignHCenter);
    // Wraps at word boundaries, and inside a word only when the word alone is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is trimmed so trailing spaces at the break do not shift the centred text.
        // Layout and paint both call this with the same width and font, so they get the same
        // breaks.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

FolderAccessRecoveryView::Layout FolderAccessRecoveryView::layoutFor(const QSizeF& available, const QString& folderPath)
{
    // The layout at one choice of extras, type and spacing; none when it does not fit.
    const auto attempt = [&](const Extras& extra, qreal scale, const Spacing& spacing,
                             bool mustFit) -> std::optional<Layout> {
        Layout layout;
        layout.showsGlyph = extra.glyph;
        // Even when the extras allow it, the path row exists only when there is a path.
        layout.showsPath = extra.path && !folderPath.isEmpty();
        layout.spacing = spacing.between;
        layout.horizontalInset = spacing.horizontal;
        layout.verticalInset = spacing.vertical;
        layout.glyphSize = scaled(glyphFontSize, scale);
        layout.titleFontSize = scaled(titleFontSize, scale);
        layout.explanationFontSize = scaled(explanationFontSize, scale);
        layout.buttonFontSize = scaled(FolderAccessButton::defaultFontSize, scale);
        layout.pathFontSize = scaled(pathFontSize, scale);

        // The content width is floored at zero, so explanationLines then returns no lines.
        const qreal contentWidth = std::max(available.width() - 2 * spacing.horizontal, 0.0);
        const QFontMetricsF title(titleFont(layout.titleFontSize));
        const QSizeF buttonSize = FolderAccessButton::bodySize(layout.buttonFontSize);
        const QStringList lines = explanationLines(contentWidth, layout.explanationFontSize);
        layout.explanationLines = int(lines.size());
        const qreal lineHeight = QFontMetricsF(explanationFont(layout.explanationFontSize)).lineSpacing();
        const qreal pathHeight = QFontMetricsF(pathFont(layout.pathFontSize)).height();

        QList<qreal> pieces;
        if (layout.showsGlyph)
            pieces.append(layout.glyphSize);
        pieces.append(title.height());
        pieces.append(lines.size() * lineHeight);
        pieces.append(buttonSize.height());
        if (layout.showsPath)
            pieces.append(pathHeight);
        // Height is both vertical insets, one gap between each pair of pieces, and the pieces
        // themselves. Five pieces at {8, 14, 12} give 24 + 4 × 8 = 56 before the pieces.
        qreal height = 2 * spacing.vertical + spacing.between * (pieces.size() - 1);
        for (qreal piece : pieces)
            height += piece;
        // Fitting needs the total height, the line cap, and a title and button no wider than the
        // content.
        const bool fits = height <= available.height() && lines.size() <= maximumExplanationLines
                          && title.horizontalAdvance(titleText()) <= contentWidth && buttonSize.width() <= contentWidth;
        // With mustFit false, the layout is returned even when it does not fit.
        if (!fits && mustFit)
            return std::nullopt;

        // The card spans the full width and is centred vertically. When it is taller than the
        // space, the top goes negative and it overflows equally above and below.
        layout.card = QRectF(0, (available.height() - height) / 2, available.width(), height);
        qreal y = layout.card.top() + spacing.vertical;
        // Each piece is a full content-width row at the side inset; the running y moves past it
        // plus one gap.
        auto take = [&](qreal pieceHeight) {
            const QRectF piece(spacing.horizontal, y, contentWidth, pieceHeight);
            y += pieceHeight + spacing.between;
            return piece;
        };
        if (layout.showsGlyph)
            layout.glyph = take(layout.glyphSize);
        layout.title = take(title.height());
        layout.explanation = take(lines.size() * lineHeight);
        const QRectF buttonRow = take(buttonSize.height());
        // The button keeps its body size and is centred horizontally in its row.
        layout.button = QRectF(buttonRow.center().x() - buttonSize.width() / 2, buttonRow.top(), buttonSize.width(),
                               buttonSize.height());
        if (layout.showsPath)
            layout.path = take(pathHeight);
        return layout;
    };

    // Extras form the outermost loop and spacing the innermost. So for each extras choice, spacing
    // tightens fully before the type shrinks a step, and only then do the extras drop.
    for (const Extras& extra : extras)
        for (const qreal scale : typeScales)
            for (const Spacing& spacing : spacings)
                if (const auto layout = attempt(extra, scale, spacing, true))
                    return *layout;
    // Nothing fits: the essentials at their smallest, centred on the space.
    return *attempt(extras[std::size(extras) - 1], typeScales[std::size(typeScales) - 1],
                    spacings[std::size(spacings) - 1], false);
}

void FolderAccessRecoveryView::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void FolderAccessRecoveryView::relayout()
{
    // The layout depends on the widget's current size, so relayout recomputes it whenever the size
    // or the path changes.
    m_layout = layoutFor(QSizeF(size()), m_folderPath);
    // The button's font is set before its geometry, the same size layoutFor used for the body.
    m_button->setFontSize(m_layout.buttonFontSize);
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
    // The shadow uses a quarter of the theme's shadow opacity.
    DropShadow::paint(painter, card, QColor::fromRgbF(0, 0, 0, float(m_tokens.shadowOpacity * 0.25)), 10,
                      QPointF(0, 3));
    painter.fillPath(card, withOpacity(m_tokens.surfaceBackground, 0.7));
    QPen edge(withOpacity(m_tokens.innerStrokeColor, 0.9), 0.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    edge.setMiterLimit(10);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    // The 0.8 pen is inset by half its width so the edge stays inside the card.
    painter.drawPath(ContinuousRoundedRect::path(m_layout.card.adjusted(0.4, 0.4, -0.4, -0.4), cardCornerRadius));

    if (m_layout.showsGlyph) {
        const qreal size = m_layout.glyphSize;
        // The glyph is a square of glyphSize centred in its row.
        const QRectF glyph(m_layout.glyph.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
        SymbolImage::paint(painter, QStringLiteral("lock.shield"), glyph, withOpacity(m_tokens.iconSecondary, 0.88),
                           SymbolImage::Weight::medium);
    }
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(titleFont(m_layout.titleFontSize));
    painter.setPen(withOpacity(m_tokens.textPrimary, 0.92));
    painter.drawText(m_layout.title, Qt::AlignHCenter | Qt::AlignVCenter, titleText());

    painter.setFont(explanationFont(m_layout.explanationFontSize));
    painter.setPen(withOpacity(m_tokens.textSecondary, 0.9));
    const qreal lineHeight = QFontMetricsF(explanationFont(m_layout.explanationFontSize)).lineSpacing();
    // Lines are recomputed at the explanation rect's width, which equals the content width
    // layoutFor used, so the breaks match the counted height.
    const QStringList lines = explanationLines(m_layout.explanation.width(), m_layout.explanationFontSize);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF line(m_layout.explanation.left(), m_layout.explanation.top() + i * lineHeight,
                          m_layout.explanation.width(), lineHeight);
        // Each line is centred in its own row, one line spacing tall.
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
    }
    if (m_layout.showsPath) {
        const QFont font = pathFont(m_layout.pathFontSize);
        painter.setFont(font);
        painter.setPen(withOpacity(m_tokens.textSecondary, 0.76));
        // The path is flattened to one line and elided in the middle, so both ends stay visible.
        painter.drawText(m_layout.path, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(FileNameDisplay::singleLine(m_folderPath), Qt::ElideMiddle,
                                                        m_layout.path.width()));
    }
}
