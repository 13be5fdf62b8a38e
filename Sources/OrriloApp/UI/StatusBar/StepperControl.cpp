/*
 * Builds a row of a label and a painted arrows widget that steps an integer between a minimum and
 * a maximum. Presses on the arrows reach the control through its event filter, Up and Down through
 * keyPressEvent, and assistive technologies through the AccessibleControl setter; each path
 * clamps, skips an unchanged value, then calls setValue and emits valueChanged. setValue alone
 * rewrites the label and notifies accessibility, without clamping or emitting. The label's minimum
 * width is reserved at construction and again on font changes, so the arrows never shift.
 */
#include "UI/StatusBar/StepperControl.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/FocusRing.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Only paints; it handles no input, and the owning control's event filter decides which half was
// pressed.
class StepperControl::Arrows : public QWidget
{
public:
    explicit Arrows(QWidget* parent) : QWidget(parent) { setFixedSize(15, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Dark when the window colour's lightness, on a 0 to 255 scale, is below 128.
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        painter.setPen(QPen(dark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 45), 0.8));
        painter.setBrush(dark ? QColor(72, 72, 74) : QColor(255, 255, 255));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal x = width() / 2.0;
        QPainterPath up, down;
        // Both chevrons sit three points from the middle of the 22-point height (8 and 14 around
        // 11), so the half-height split in eventFilter matches what is drawn.
        up.moveTo(x - 3, 8);
        up.lineTo(x, 5);
        up.lineTo(x + 3, 8);
        down.moveTo(x - 3, 14);
        down.lineTo(x, 17);
        down.lineTo(x + 3, 14);
        painter.drawPath(up);
        painter.drawPath(down);
    }
};

StepperControl::StepperControl(QString labelPrefix, qint64 minimum, qint64 maximum, QWidget* parent)
    : QWidget(parent), m_prefix(std::move(labelPrefix)), m_minimum(minimum), m_maximum(maximum), m_value(minimum)
{
    // Tab reaches it; Up and Down then step it.
    FocusRing::attach(this, FocusRing::Shape::roundedRect, 4);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label = new QLabel(this);
    m_arrows = new Arrows(this);
    m_arrows->setCursor(Qt::PointingHandCursor);
    m_arrows->installEventFilter(this);
    row->addWidget(m_label);
    row->addWidget(m_arrows);
    row->addStretch(1);
    // A spin box to assistive technologies, named by its label without the number.
    AccessibleControl* accessible = AccessibleControl::attach(this, QAccessible::SpinBox);
    // "Delay: " is trimmed to "Delay:", then the final colon is removed, giving "Delay".
    accessible->setName(m_prefix.trimmed().remove(QRegularExpression(QStringLiteral(":$"))));
    accessible->setValue({[this] { return double(m_value); },
                          [this](double value) {
                              // Rounds, then clamps: with a range of 1 to 10, 7.6 becomes 8 and 42
                              // becomes 10; a value that rounds to the current one emits nothing.
                              const qint64 chosen = std::clamp(qint64(std::llround(value)), m_minimum, m_maximum);
                              if (chosen == m_value)
                                  return;
                              setValue(chosen);
                              emit valueChanged(chosen);
                          },
                          double(minimum), double(maximum), 1, nullptr});
    // m_value already holds the minimum; this call also writes the first label text.
    setValue(minimum);
    reserveWidestLabel();
}

void StepperControl::reserveWidestLabel()
{
    // The label keeps the width of its widest value, so the arrows stay under the pointer when
    // the number gains or loses a digit (100 -> 99).
    const QFontMetrics metrics(m_label->font());
    const int fewestDigits = int(QString::number(m_minimum).size());
    const int mostDigits = int(QString::number(m_maximum).size());
    int widest = 0;
    // Every digit count from the minimum's to the maximum's, each with all ten repeated digits,
    // because digits can differ in width: for 1 to 100 that tries "1" to "9", "00" to "99" and
    // "000" to "999" after the prefix.
    for (int digits = fewestDigits; digits <= mostDigits; ++digits)
        for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9'); digit = QChar(digit.unicode() + 1))
            widest = std::max(widest, metrics.horizontalAdvance(m_prefix + QString(digits, digit)));
    m_label->setMinimumWidth(widest);
}

void StepperControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Text widths depend on the font, so the reserved width is measured again.
    if (event->type() == QEvent::FontChange)
        reserveWidestLabel();
}

QString StepperControl::labelText() const { return m_label->text(); }

// Takes the value as given, without clamping to the range and without emitting valueChanged.
void StepperControl::setValue(qint64 value)
{
    m_value = value;
    m_label->setText(m_prefix + QString::number(value));
    if (AccessibleControl* accessible = AccessibleControl::of(this))
        accessible->valueChanged();
}

void StepperControl::step(int direction)
{
    // At the maximum, step(1) clamps back to the same value and returns without a signal.
    const qint64 next = std::clamp(m_value + direction, m_minimum, m_maximum);
    if (next == m_value)
        return;
    setValue(next);
    emit valueChanged(next);
}

void StepperControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        step(1);
        return;
    case Qt::Key_Down:
        step(-1);
        return;
    default:
        // Other keys go to the base class, so keys such as Tab keep their usual handling.
        QWidget::keyPressEvent(event);
    }
}

bool StepperControl::eventFilter(QObject* watched, QEvent* event)
{
    // The second press of a double click arrives as a double-click event: it is a press as well.
    const bool pressed = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_arrows && pressed) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            step(press->position().y() < m_arrows->height() / 2.0 ? 1 : -1);
        // Every press on the arrows is consumed, a non-left button included, even though only the
        // left button steps.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
