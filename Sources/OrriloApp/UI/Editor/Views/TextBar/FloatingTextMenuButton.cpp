/*
 * Draws and sizes a menu button of the text bar and pops its QMenu on a press. setLabel stores the
 * label with its pixel size and weight, and both sizeHint and paintEvent measure the text with
 * labelFont, so the width the layout reserves matches what is painted. A press calls openMenu, and
 * while the menu is visible the background is drawn brighter.
 */
#include "UI/Editor/Views/TextBar/FloatingTextMenuButton.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/FocusRing.h"
#include "UI/Common/SymbolImage.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int chevronSide = 10;
constexpr int labelSpacing = 4;
constexpr int symbolFrameWidth = 34;

// The label and the chevron share this colour: white at 92% opacity.
QColor labelColor()
{
    QColor color(Qt::white);
    color.setAlphaF(0.92f);
    return color;
}

} // namespace

FloatingTextMenuButton::FloatingTextMenuButton(Label label, QWidget* parent) : QAbstractButton(parent), m_kind(label)
{
    FocusRing::attach(this, FocusRing::Shape::roundedRect, 7);
    m_menu = new QMenu(this);
    connect(this, &QAbstractButton::pressed, this, &FloatingTextMenuButton::openMenu);
}

void FloatingTextMenuButton::setLabel(const QString& textOrSymbol, int pixelSize, QFont::Weight weight)
{
    // An unchanged label returns early; otherwise updateGeometry tells the layout the width may
    // have changed before the repaint.
    if (m_label == textOrSymbol && m_pixelSize == pixelSize && m_weight == weight)
        return;
    m_label = textOrSymbol;
    m_pixelSize = pixelSize;
    m_weight = weight;
    updateGeometry();
    update();
}

bool FloatingTextMenuButton::isMenuOpen() const { return m_menu->isVisible(); }

QFont FloatingTextMenuButton::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(m_pixelSize);
    font.setWeight(m_weight);
    return font;
}

QSize FloatingTextMenuButton::sizeHint() const
{
    // A symbol button has a fixed width of 34. A text button of text 40 wide is 10 + 40 + 4 + 10 +
    // 10 = 74 wide, and every button is 30 high.
    if (m_kind == Label::symbol)
        return QSize(symbolFrameWidth, height);
    const int text = QFontMetrics(labelFont()).horizontalAdvance(m_label);
    return QSize(horizontalPadding + text + labelSpacing + chevronSide + horizontalPadding, height);
}

void FloatingTextMenuButton::openMenu()
{
    // The menu opens below the button and takes the keyboard only while it is open.
    setDown(false);
    // setDown(false) drops the pressed look, and the tooltip is closed so it does not stay over
    // the menu, which is placed 4 points below the button's bottom edge.
    AppTooltip::dismiss(this);
    m_menu->popup(mapToGlobal(QPoint(0, QWidget::height() + 4)));
}

void FloatingTextMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::white);
    // The fill is 12% white while the menu is open and 5% otherwise.
    fill.setAlphaF(isMenuOpen() ? 0.12f : 0.05f);
    painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), 7), fill);
    if (m_kind == Label::symbol) {
        // A 16-point square centred in the button.
        const QRectF symbol(QPointF(0, 0), QSizeF(16, 16));
        SymbolImage::paint(painter, m_label, symbol.translated(QRectF(rect()).center() - symbol.center()), labelColor(),
                           SymbolImage::Weight::semibold);
        return;
    }
    painter.setFont(labelFont());
    painter.setPen(labelColor());
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(m_label);
    const QRect textRect(horizontalPadding, 0, textWidth, QWidget::height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    // QRect::right() is left + width - 1, hence the +1. For text 40 wide, right() is 49 and the
    // chevron starts at 54, (30 - 10) / 2 = 10 from the top.
    const QRectF chevron(textRect.right() + 1 + labelSpacing, (QWidget::height() - chevronSide) / 2.0, chevronSide,
                         chevronSide);
    SymbolImage::paint(painter, QStringLiteral("chevron.down"), chevron, labelColor(), SymbolImage::Weight::semibold);
}
