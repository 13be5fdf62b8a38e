/*
 * Draws a clickable card for the status menu and turns mouse, keyboard and assistive presses into
 * one clicked signal. paintEvent fills a continuous rounded plate, draws the gradient disc and
 * lets the supplied icon painter draw on it. It then writes the title and subtitle, elided to fit,
 * into the rectangles that titleRect and subtitleRect compute. setContent and setPalette only
 * change what is drawn and repaint; the title is fixed at construction.
 */
#include "UI/StatusBar/ActionCard.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/FocusRing.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Sizes in pixels: the disc's side, the padding around the content, the gap between disc and text,
// and the plate's corner radius.
constexpr qreal discSide = 46;
constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 10;
constexpr qreal spacing = 12;
constexpr qreal cornerRadius = 12;

QFont titleFont()
{
    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont subtitleFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

} // namespace

ActionCard::ActionCard(QString title, QString subtitle, QList<QColor> iconBackground, bool isHighlighted,
                       IconPainter icon, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_iconBackground(std::move(iconBackground)), m_isHighlighted(isHighlighted), m_icon(std::move(icon))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The keyboard ring follows the same corner radius as the plate.
    FocusRing::attach(this, FocusRing::Shape::roundedRect, cornerRadius);
    // A button named by its title; the subtitle says what it does.
    AccessibleControl* accessible = AccessibleControl::attach(this, QAccessible::Button);
    accessible->setName(m_title);
    // An assistive press takes the same path as a tap.
    accessible->setPress([this] { emit clicked(); });
    setAccessibleDescription(m_subtitle);
}

void ActionCard::setContent(const QString& subtitle, const QList<QColor>& iconBackground, bool isHighlighted)
{
    m_subtitle = subtitle;
    AccessibleText::setDescription(this, subtitle);
    m_iconBackground = iconBackground;
    m_isHighlighted = isHighlighted;
    update();
}

void ActionCard::setPalette(const StatusBarPalette& palette)
{
    m_palette = palette;
    update();
}

// 66 pixels tall: the disc plus the vertical padding above and below it.
QSize ActionCard::sizeHint() const { return QSize(286, int(discSide + 2 * verticalPadding)); }

void ActionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Insetting by half a pixel keeps the 1-pixel outline inside the widget.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousRoundedRect::path(plate, cornerRadius);
    // A highlighted card uses 0.11 instead of 0.06, so its plate is stronger.
    painter.fillPath(shape, m_palette.primaryAt(m_isHighlighted ? 0.11 : 0.06));
    if (m_isHighlighted) {
        QColor outline = m_palette.accent;
        outline.setAlphaF(0.35f);
        painter.strokePath(shape, QPen(outline, 1));
    }

    const QRectF disc(horizontalPadding, (height() - discSide) / 2, discSide, discSide);
    QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
    // Colours are spread evenly along the diagonal: three colours give stops at 0, 0.5 and 1, and
    // a single colour sits at 0.
    for (qsizetype i = 0; i < m_iconBackground.size(); ++i)
        gradient.setColorAt(m_iconBackground.size() == 1 ? 0 : qreal(i) / (m_iconBackground.size() - 1),
                            m_iconBackground[i]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(disc);
    // Without an icon painter the disc stays plain.
    if (m_icon)
        m_icon(painter, disc);

    const QRectF title = titleRect();
    const QRectF subtitle = subtitleRect();
    painter.setFont(titleFont());
    painter.setPen(m_palette.primaryAt(m_palette.dark ? 0.92 : 0.88));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, title.width()));
    painter.setFont(subtitleFont());
    painter.setPen(m_palette.secondary);
    painter.drawText(subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(subtitleFont()).elidedText(m_subtitle, Qt::ElideRight, subtitle.width()));
}

QRectF ActionCard::titleRect() const
{
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const qreal textLeft = horizontalPadding + discSide + spacing;
    // Centres the title, a 2-pixel gap and the subtitle as one block. The text starts at 12 + 46 +
    // 12 = 70 and stops 12 pixels short of the right edge.
    const qreal top = (height() - (titleMetrics.height() + 2 + subtitleMetrics.height())) / 2;
    return {textLeft, top, width() - textLeft - horizontalPadding, titleMetrics.height()};
}

QRectF ActionCard::subtitleRect() const
{
    const QRectF title = titleRect();
    // Sits 2 pixels under the title with the same left edge and width.
    return {title.left(), title.bottom() + 2, title.width(), QFontMetricsF(subtitleFont()).height()};
}

void ActionCard::keyPressEvent(QKeyEvent* event)
{
    // Space and Return tap the card that has the keyboard, as they press a button.
    const bool tap = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is ignored so the keypad's Enter counts. Any other modifier passes the
    // key on.
    if (tap && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key taps once; its repeats are swallowed without a click.
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only a left press arms a tap; any other press disarms it.
void ActionCard::mousePressEvent(QMouseEvent* event) { m_pressed = event->button() == Qt::LeftButton; }

void ActionCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs a left release inside the card after a left press, so dragging out before
    // releasing cancels it.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tapped)
        emit clicked();
}
