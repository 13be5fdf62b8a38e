#include "UI/Editor/Views/Inspector/InspectorSettingRow.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/FocusRing.h"
#include "UI/Editor/Views/Inspector/InspectorCheckBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

InspectorSettingRow::InspectorSettingRow(const QString& title, std::function<double()> read,
                                         std::function<void(double)> write, double minimum, double maximum,
                                         QWidget* parent)
    : QWidget(parent), m_read(std::move(read)), m_write(std::move(write)), m_minimum(minimum), m_maximum(maximum)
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
    accessible->setValue({m_read,
                          [this](double value) {
                              m_write(value);
                              refresh();
                          },
                          minimum, maximum, (maximum - minimum) / 100,
                          [](double value) { return QString::number(std::round(value * 100) / 100); }});
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (!m_refreshing)
            m_write(valueAt(position));
    });
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    refresh();
}

double InspectorSettingRow::valueAt(int position) const
{
    return m_minimum + (m_maximum - m_minimum) * double(position) / sliderSteps;
}

int InspectorSettingRow::positionOf(double value) const
{
    if (!(m_maximum > m_minimum))
        return 0;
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

void InspectorSettingRow::refresh()
{
    const int position = positionOf(m_read());
    if (m_slider->value() == position)
        return;
    m_refreshing = true;
    m_slider->setValue(position);
    m_refreshing = false;
}
