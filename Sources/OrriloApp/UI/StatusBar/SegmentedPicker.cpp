/*
 * Shows a row of equal segments, each mapping a label to the value at the same index. Mouse
 * presses, Left and Right keys and assistive presses all end in choose, which selects the segment,
 * notifies assistive technologies and emits valueChosen. setValue selects from outside without
 * emitting. The segments share the width inside a 1-pixel border, and the same split is used for
 * painting, hit testing and the accessible item rectangles.
 */
#include "UI/StatusBar/SegmentedPicker.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/FocusRing.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

SegmentedPicker::SegmentedPicker(QStringList labels, QList<double> values, QWidget* parent)
    : QWidget(parent), m_labels(std::move(labels)), m_values(std::move(values))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The focus ring's 6-pixel corners match the track.
    FocusRing::attach(this, FocusRing::Shape::roundedRect, 6);
    // A list of tabs to assistive technologies, the selected segment the one the keyboard is on.
    AccessibleControl::Items segments;
    segments.role = QAccessible::PageTab;
    segments.list = [this] {
        QList<AccessibleControl::Item> list;
        // The max with 1 keeps the division defined when there are no labels.
        const qreal segment = (width() - 2.0) / std::max<qsizetype>(m_labels.size(), 1);
        // Each item is named and described by its label, and both trailing flags are set only for
        // the selected segment.
        for (int i = 0; i < m_labels.size(); ++i)
            list.append({m_labels[i], m_labels[i], QRectF(1 + i * segment, 1, segment, height() - 2).toAlignedRect(),
                         m_selected == i, m_selected == i});
        return list;
    };
    // Labels are matched by text, so with duplicate labels the first one wins; an unknown label
    // does nothing.
    segments.press = [this](const QString& label) {
        if (const qsizetype index = m_labels.indexOf(label); index >= 0)
            choose(int(index));
    };
    AccessibleControl::attach(this, QAccessible::PageTabList)->setItems(std::move(segments));
}

void SegmentedPicker::setValue(double value)
{
    // Compares doubles exactly. A value not in the list clears the selection, and nothing is
    // emitted.
    const qsizetype index = m_values.indexOf(value);
    m_selected = index < 0 ? std::nullopt : std::optional<int>(int(index));
    AccessibleControl::of(this)->itemsChanged();
    update();
}

qreal SegmentedPicker::segmentWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // Uses the widest label plus 20 pixels, rounded up, so every segment fits the longest label.
    return std::ceil(widest + 20);
}

QSize SegmentedPicker::sizeHint() const
{
    // For 4 segments 40 pixels wide this gives 162 pixels, by the font height plus 8.
    return QSize(int(segmentWidth() * m_labels.size()) + 2, int(std::ceil(QFontMetricsF(font()).height() + 8)));
}

int SegmentedPicker::segmentAt(QPointF point) const
{
    if (m_labels.isEmpty())
        return -1;
    // With width 162 and 4 labels each segment is 40 wide. x = 85 gives 84 / 40 = 2.1, which is
    // segment 2; x = 161 gives 4, which is out of range and returns -1.
    const int index = int((point.x() - 1) / ((width() - 2.0) / m_labels.size()));
    return index >= 0 && index < m_labels.size() ? index : -1;
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    const int index = segmentAt(event->position());
    // Presses of any other button, or in the border past the last segment, are ignored. Pressing
    // the selected segment chooses it again and emits again.
    if (event->button() != Qt::LeftButton || index < 0)
        return;
    choose(index);
}

void SegmentedPicker::choose(int index)
{
    m_selected = index;
    AccessibleControl::of(this)->itemsChanged();
    update();
    // QList::value gives 0 when there are fewer values than labels.
    emit valueChosen(m_values.value(index));
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Other keys, arrows with modifiers, and an empty picker all go to the default handling; the
    // keypad modifier alone is allowed.
    if (step == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || m_labels.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected, the first arrow picks the segment at that end.
    const int next = m_selected ? *m_selected + step : (step > 0 ? 0 : int(m_labels.size()) - 1);
    // There is no wrapping at either end.
    if (next >= 0 && next < m_labels.size() && next != m_selected)
        choose(next);
}

void SegmentedPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // After the picker itself has been named: its selected segment.
    QTimer::singleShot(0, this, [this] { AccessibleControl::of(this)->announceCurrentItem(); });
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colors = palette();
    // A window colour with lightness below 128 selects the dark variant.
    const bool dark = colors.color(QPalette::Window).lightness() < 128;
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 16));
    painter.drawRoundedRect(track, 6, 6);

    const qreal segment = (width() - 2.0) / std::max<qsizetype>(m_labels.size(), 1);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF cell(1 + i * segment, 1, segment, height() - 2);
        if (m_selected == i) {
            painter.setPen(QPen(QColor(0, 0, 0, dark ? 60 : 24), 0.5));
            painter.setBrush(dark ? QColor(99, 99, 102) : QColor(255, 255, 255));
            // The selected cell is inset 1 pixel with 5-pixel corners, inside the track's 6.
            painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 5, 5);
        } else if (i > 0 && m_selected != i - 1) {
            // Reached only when neither this segment nor its left neighbour is selected, so no
            // divider touches the selected cell.
            painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
            painter.drawLine(QPointF(cell.left(), cell.top() + 5), QPointF(cell.left(), cell.bottom() - 5));
        }
        painter.setPen(colors.color(QPalette::WindowText));
        painter.drawText(cell, Qt::AlignCenter, m_labels[i]);
    }
}
