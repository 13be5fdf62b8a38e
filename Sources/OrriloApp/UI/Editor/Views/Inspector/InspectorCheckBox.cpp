/*
 * Paints a checkable button by hand: a rounded box, a title in a pixel size the caller chooses,
 * and an optional word-wrapped detail below it. sizeHint, heightForWidth and paintEvent all
 * measure through titleFont, detailFont and detailRect, so the height the layout reserves matches
 * what is drawn. setDetail asks for a new layout and a repaint. The button carries a screen-reader
 * checkbox role whose toggle clicks it.
 */
#include "UI/Editor/Views/Inspector/InspectorCheckBox.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/FocusRing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int detailPixelSize = 11;
constexpr int detailSpacing = 2;

} // namespace

InspectorCheckBox::InspectorCheckBox(const QString& title, int titlePixelSize, QWidget* parent)
    : QAbstractButton(parent), m_titlePixelSize(titlePixelSize)
{
    setText(title);
    setCheckable(true);
    FocusRing::attach(this, FocusRing::Shape::roundedRect, 4);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Qt's own toggle for a screen reader flips the box without a click, and the inspector acts on
    // clicks: its toggle clicks, as Space does.
    AccessibleControl::attach(this, QAccessible::CheckBox);
}

void InspectorCheckBox::setDetail(const QString& detail)
{
    m_detail = detail;
    // The height depends on the detail text, so the layout has to be asked again; update alone
    // would keep the old height.
    updateGeometry();
    update();
}

QFont InspectorCheckBox::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(m_titlePixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont InspectorCheckBox::detailFont() const
{
    QFont font = this->font();
    font.setPixelSize(detailPixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

QRect InspectorCheckBox::detailRect(int width) const
{
    // The detail starts under the title row, lined up with the title's left edge past the box.
    const int left = boxSide + labelSpacing;
    const int top = QFontMetrics(titleFont()).height() + detailSpacing;
    const QRect bounds = QFontMetrics(detailFont())
                             .boundingRect(QRect(0, 0, std::max(width - left, 1), 1000), Qt::TextWordWrap, m_detail);
    return QRect(left, top, std::max(width - left, 1), bounds.height());
}

QSize InspectorCheckBox::sizeHint() const
{
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(text());
    // The text area is at least 180 wide, so a short title still leaves room for the detail; a
    // title 100 wide gives 14 + 6 + 180 = 200.
    const int width = boxSide + labelSpacing + std::max(titleWidth, 180);
    return QSize(width, heightForWidth(width));
}

int InspectorCheckBox::heightForWidth(int width) const
{
    // A title row is never shorter than the 14-pixel box; with no detail, that row is the whole
    // height.
    const int title = std::max(QFontMetrics(titleFont()).height(), boxSide);
    if (m_detail.isEmpty())
        return title;
    // QRect::bottom() is top + height - 1, so adding 1 gives the full height down to the detail's
    // last line.
    return detailRect(width).bottom() + 1;
}

void InspectorCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics titleMetrics(titleFont());
    const int titleHeight = std::max(titleMetrics.height(), boxSide);
    // The half-pixel offset and a side of 13 keep the 1-pixel outline on whole pixels; the box is
    // centred vertically in the title row.
    const QRectF box(0.5, (titleHeight - boxSide) / 2.0 + 0.5, boxSide - 1, boxSide - 1);
    // A window lightness under 128 counts as dark, which picks the unchecked box's light outline
    // and translucent fill.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // The opacity stays set for the title and detail too, so a disabled control draws everything
    // at half strength.
    const double enabledOpacity = isEnabled() ? 1.0 : 0.5;
    painter.setOpacity(enabledOpacity);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint());
        painter.drawRoundedRect(box, 3.5, 3.5);
        QPainterPath check;
        check.moveTo(box.left() + 3.2, box.center().y() + 0.2);
        check.lineTo(box.left() + 5.8, box.bottom() - 3.4);
        check.lineTo(box.right() - 3.0, box.top() + 3.4);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else {
        painter.setPen(QPen(dark ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 70), 1));
        painter.setBrush(dark ? QColor(255, 255, 255, 30) : QColor(Qt::white));
        painter.drawRoundedRect(box, 3.5, 3.5);
    }

    const QColor primary = palette().color(QPalette::WindowText);
    painter.setPen(primary);
    painter.setFont(titleFont());
    painter.drawText(QRect(boxSide + labelSpacing, 0, width() - boxSide - labelSpacing, titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!m_detail.isEmpty()) {
        QColor secondary = primary;
        // The detail uses the title colour at 55% of its alpha.
        secondary.setAlphaF(primary.alphaF() * 0.55f);
        painter.setPen(secondary);
        painter.setFont(detailFont());
        painter.drawText(detailRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_detail);
    }
}
