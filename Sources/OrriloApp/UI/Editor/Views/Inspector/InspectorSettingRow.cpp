/*
 * Pairs a title label with a slider of 0 to 10000 positions that maps linearly onto minimum to
 * maximum. Values leave through the write callback and come back through read. refresh reads the
 * stored value and moves the slider without writing, guarded by m_refreshing. Key presses on the
 * slider are caught by the event filter and moved on a grid of m_step, as is a value set by a
 * screen reader; both write and then refresh.
 */
#include "UI/Editor/Views/Inspector/InspectorSettingRow.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/FocusRing.h"
#include "UI/Editor/Views/Inspector/InspectorCheckBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

InspectorSettingRow::InspectorSettingRow(const QString& title, std::function<double()> read,
                                         std::function<void(double)> write, double minimum, double maximum, double step,
                                         QWidget* parent)
    : QWidget(parent), m_read(std::move(read)), m_write(std::move(write)), m_minimum(minimum), m_maximum(maximum),
      m_step(step > 0 ? step : (maximum - minimum) / 100)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    m_title = new QLabel(title, this);
    QFont font = m_title->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setFixedWidth(titleWidth);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // The title's colour is copied from the current palette, so it is set here and again on each
    // palette change.
    keepTitleColour();

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(title);
    m_slider->setRange(0, sliderSteps);
    FocusRing::attach(m_slider, FocusRing::Shape::roundedRect, 4);
    QPalette tinted = m_slider->palette();
    tinted.setColor(QPalette::Highlight, InspectorCheckBox::tint());
    m_slider->setPalette(tinted);
    AppTooltip::attach(m_slider, QStringLiteral("Adjust ") + title.toLower());
    AccessibleControl* accessible = AccessibleControl::attach(m_slider, QAccessible::Slider);
    accessible->setName(title);
    // A screen reader's value goes through the same read and write, then refreshes so the slider
    // follows.
    accessible->setValue({m_read,
                          [this](double value) {
                              m_write(value);
                              refresh();
                          },
                          minimum, maximum, m_step, nullptr});
    // The slider's own keys would move it by a ten-thousandth of its range.
    m_slider->installEventFilter(this);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // Moves made by refresh are skipped, so showing a stored value never writes it back.
        if (!m_refreshing)
            m_write(valueAt(position));
    });
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    refresh();
}

double InspectorSettingRow::valueAt(int position) const
{
    // For a range of 0 to 40, position 2500 gives 10.
    return m_minimum + (m_maximum - m_minimum) * double(position) / sliderSteps;
}

int InspectorSettingRow::positionOf(double value) const
{
    // A range that is empty or inverted maps every value to 0, so nothing is divided by zero.
    if (!(m_maximum > m_minimum))
        return 0;
    // Values outside the range pin to the ends; for 0 to 40, a value of 10 gives a fraction of
    // 0.25 and position 2500.
    const double fraction = std::clamp((value - m_minimum) / (m_maximum - m_minimum), 0.0, 1.0);
    return int(std::lround(fraction * sliderSteps));
}

void InspectorSettingRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        keepTitleColour();
}

void InspectorSettingRow::keepTitleColour()
{
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::Disabled, QPalette::WindowText,
                          palette().color(QPalette::Active, QPalette::WindowText));
    m_title->setPalette(titlePalette);
}

double InspectorSettingRow::steppedValue(double value, int steps) const
{
    // The value snaps to the grid counted from the minimum: with minimum 0 and step 0.5, value 1.3
    // moved one step gives round(2.6 + 1) = 4 steps, which is 2.0, then clamped to the range.
    const double onGrid = m_minimum + std::round((value - m_minimum) / m_step + steps) * m_step;
    return std::clamp(onGrid, m_minimum, m_maximum);
}

bool InspectorSettingRow::eventFilter(QObject* watched, QEvent* event)
{
    // Other objects, other events and a disabled slider go to the base filter unchanged.
    if (watched != m_slider || event->type() != QEvent::KeyPress || !m_slider->isEnabled())
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Only bare keys are stepped, the keypad flag aside; with Shift, Ctrl or another modifier the
    // key goes on to the slider.
    if ((key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    return stepForKey(key->key());
}

bool InspectorSettingRow::stepForKey(int key)
{
    const double value = m_read();
    double target = value;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target = steppedValue(value, -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target = steppedValue(value, 1);
        break;
    case Qt::Key_PageDown:
        target = steppedValue(value, -pageSteps);
        break;
    case Qt::Key_PageUp:
        target = steppedValue(value, pageSteps);
        break;
    case Qt::Key_Home:
        target = m_minimum;
        break;
    case Qt::Key_End:
        target = m_maximum;
        break;
    default:
        return false;
    }
    // A key that changes nothing writes nothing (Home at the minimum, say), yet the key is still
    // consumed.
    if (target != value) {
        m_write(target);
        refresh();
    }
    return true;
}

void InspectorSettingRow::refresh()
{
    const int position = positionOf(m_read());
    // An unchanged position returns early, so no valueChanged is sent.
    if (m_slider->value() == position)
        return;
    m_refreshing = true;
    m_slider->setValue(position);
    m_refreshing = false;
}
