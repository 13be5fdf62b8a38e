/*
 * Draws one permission row: a rounded card with an icon tile, a text column of title, status and
 * up to two description lines, and a FooterButton on the right. `heightForWidth` measures the same
 * layout that `paintEvent` draws, both through `textColumnWidth`, `statusWraps` and
 * `descriptionLines`, so a change to one must be matched in the others. `setInputs` swaps the
 * contents and places the button again, and `setTypeScale` rescales all three fonts.
 */
#include "UI/Onboarding/PermissionRow.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTextLayout.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal horizontalPadding = 14;
constexpr qreal verticalPadding = 13;
constexpr qreal spacing = 12;
constexpr qreal tileSize = 38;
constexpr qreal titleSpacing = 3;
constexpr qreal statusSpacing = 8;
constexpr qreal statusSymbolSize = 11;
constexpr qreal statusSymbolSpacing = 4;

// A longer description is cut by `wrap`, its second line ending in an ellipsis.
constexpr int maximumDescriptionLines = 2;

FooterAction buttonAction(const PermissionRow::Inputs& inputs)
{
    // The row's button is always enabled and drawn outlined; its click runs the inputs' action.
    return {inputs.actionTitle, OrriloOnboardingButtonKind::secondary, true, inputs.action};
}

} // namespace

PermissionRow::Status PermissionRow::status(bool isGranted)
{
    // Text, symbol and colour choice all follow the one `isGranted` flag.
    return {OnboardingTexts::permissionStatus(isGranted),
            isGranted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), isGranted};
}

QFont PermissionRow::titleFont() const { return OnboardingFont::system(14, QFont::DemiBold, m_typeScale); }
QFont PermissionRow::statusFont() const { return OnboardingFont::system(11, QFont::DemiBold, m_typeScale); }
QFont PermissionRow::descriptionFont() const { return OnboardingFont::system(13, QFont::Normal, m_typeScale); }

PermissionRow::PermissionRow(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_button(new FooterButton(buttonAction(m_inputs), this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The row reads as a group around its button.
    AccessibleControl::attach(this, QAccessible::Grouping);
    describe();
}

void PermissionRow::describe()
{
    // The row reads as its permission and state; its button, whose title every row shares, is
    // told apart by the permission it acts on.
    AccessibleText::setName(this, m_inputs.title + QStringLiteral(": ") + status(m_inputs.isGranted).text);
    AccessibleText::setDescription(this, m_inputs.description);
    AccessibleText::setDescription(m_button, m_inputs.title);
}

void PermissionRow::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    describe();
    m_button->setAction(buttonAction(m_inputs));
    // The title may change width, such as between "Turn On" and "Turn Off", so the button takes
    // its new size hint.
    m_button->resize(m_button->sizeHint());
    updateGeometry();
    // Called with no event, which it does not read, to place the resized button at once.
    resizeEvent(nullptr);
    update();
}

void PermissionRow::setTypeScale(qreal scale)
{
    // An equal scale changes no font, so there is nothing to lay out again.
    if (scale == m_typeScale)
        return;
    m_typeScale = scale;
    updateGeometry();
    update();
}

bool PermissionRow::showsWholeDescription(int width) const
{
    // Wrapped without a limit, so any third line shows that the description is cut.
    return OnboardingTextLayout::wrap(m_inputs.description, descriptionFont(), textColumnWidth(width)).size()
           <= maximumDescriptionLines;
}

qreal PermissionRow::textColumnWidth(int width) const
{
    // Tile, texts, then the button: the spacer between texts and button may shrink to nothing.
    return std::max<qreal>(0, width - 2 * horizontalPadding - tileSize - 2 * spacing - m_button->sizeHint().width());
}

QStringList PermissionRow::descriptionLines(qreal width) const
{
    QStringList lines;
    for (const auto& line :
         OnboardingTextLayout::wrap(m_inputs.description, descriptionFont(), width, maximumDescriptionLines))
        lines.append(line.text);
    return lines;
}

QStringList PermissionRow::descriptionLines() const { return descriptionLines(textColumnWidth(width())); }

qreal PermissionRow::statusWidth() const
{
    // The status is its symbol, a gap, then its text in the status font.
    return statusSymbolSize + statusSymbolSpacing
           + QFontMetricsF(statusFont()).horizontalAdvance(status(m_inputs.isGranted).text);
}

bool PermissionRow::statusWraps(qreal columnWidth) const
{
    // The status drops below the title when title, gap and status together exceed the column.
    return QFontMetricsF(titleFont()).horizontalAdvance(m_inputs.title) + statusSpacing + statusWidth() > columnWidth;
}

qreal PermissionRow::textColumnHeight(qreal width) const
{
    const qreal titleLine = QFontMetricsF(titleFont()).height();
    const qreal statusLine = std::max(QFontMetricsF(statusFont()).height(), statusSymbolSize);
    // Example: a 18pt title line and a 14pt status line give 18 side by side, or 18 + 3 + 14 = 35
    // when the status wraps.
    const qreal heading = statusWraps(width) ? titleLine + titleSpacing + statusLine : std::max(titleLine, statusLine);
    // An empty description still wraps to one empty line, so one description line's height is
    // always counted.
    return heading + titleSpacing + descriptionLines(width).size() * QFontMetricsF(descriptionFont()).height();
}

int PermissionRow::heightForWidth(int width) const
{
    // The row is as tall as the tallest of tile, text column and button, plus padding, rounded up.
    const qreal content =
        std::max({tileSize, textColumnHeight(textColumnWidth(width)), qreal(m_button->sizeHint().height())});
    return qCeil(content + 2 * verticalPadding);
}

QSize PermissionRow::sizeHint() const { return {384, heightForWidth(384)}; }

void PermissionRow::resizeEvent(QResizeEvent*)
{
    const QSize buttonSize = m_button->sizeHint();
    // The button is right-aligned inside the padding and centred vertically with integer division.
    m_button->setGeometry(width() - int(horizontalPadding) - buttonSize.width(), (height() - buttonSize.height()) / 2,
                          buttonSize.width(), buttonSize.height());
}

void PermissionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OnboardingPainting::fillAndStroke(painter, QRectF(rect()), 14, OnboardingTheme::surfaceRaised(),
                                      OnboardingTheme::border());

    const qreal centerY = height() / 2.0;
    const QRectF tile(horizontalPadding, centerY - tileSize / 2, tileSize, tileSize);
    OnboardingPainting::fillAndStroke(painter, tile, 12, OnboardingTheme::surfaceMuted());
    SymbolImage::paint(painter, m_inputs.iconSystemName, QRectF(tile.center() - QPointF(9, 9), QSizeF(18, 18)),
                       OnboardingTheme::textPrimary(), SymbolImage::Weight::semibold);

    const qreal columnWidth = textColumnWidth(width());
    const qreal left = tile.right() + spacing;
    // The text column is centred on the row using the same height that `heightForWidth` measured.
    qreal y = centerY - textColumnHeight(columnWidth) / 2;

    // The title with its status beside it, or, when the two do not fit on one line, below it.
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF statusMetrics(statusFont());
    const bool wraps = statusWraps(columnWidth);
    const qreal statusLine = std::max(statusMetrics.height(), statusSymbolSize);
    const qreal titleLine = wraps ? titleMetrics.height() : std::max(titleMetrics.height(), statusLine);
    // The title alone is cut to the column; when it fills the column the status wraps below it.
    const QString title = titleMetrics.elidedText(m_inputs.title, Qt::ElideRight, columnWidth);
    painter.setFont(titleFont());
    painter.setPen(OnboardingTheme::textPrimary());
    // Baseline placed so the text's ascent and descent sit centred in the title line.
    painter.drawText(QPointF(left, y + (titleLine + titleMetrics.ascent() - titleMetrics.descent()) / 2), title);

    const Status rowStatus = status(m_inputs.isGranted);
    const QColor statusColor = rowStatus.isSuccess ? OnboardingTheme::success() : OnboardingTheme::warning();
    // Beside the title the status starts after the elided title's own width, not the full title's.
    qreal x = left + titleMetrics.horizontalAdvance(title) + statusSpacing;
    qreal statusTop = y + (titleLine - statusLine) / 2;
    if (wraps) {
        x = left;
        statusTop = y + titleLine + titleSpacing;
    }
    SymbolImage::paint(painter, rowStatus.symbolName,
                       QRectF(x, statusTop + (statusLine - statusSymbolSize) / 2, statusSymbolSize, statusSymbolSize),
                       statusColor, SymbolImage::Weight::semibold);
    painter.setFont(statusFont());
    painter.setPen(statusColor);
    painter.drawText(QPointF(x + statusSymbolSize + statusSymbolSpacing,
                             statusTop + (statusLine + statusMetrics.ascent() - statusMetrics.descent()) / 2),
                     rowStatus.text);
    // The description starts below the status line when it wrapped, else below the shared title
    // line.
    y = (wraps ? statusTop + statusLine : y + titleLine) + titleSpacing;

    const QFontMetricsF descriptionMetrics(descriptionFont());
    painter.setFont(descriptionFont());
    painter.setPen(OnboardingTheme::textHelper());
    for (const QString& line : descriptionLines(columnWidth)) {
        // Each line's baseline sits one ascent below its top, and lines step by the font's height.
        painter.drawText(QPointF(left, y + descriptionMetrics.ascent()), line);
        y += descriptionMetrics.height();
    }
}
