#include "UI/Editor/Views/Toolbar/ThicknessPopoverView.h"

#include "Editor/State/EditorState.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/Toolbar/ThicknessPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

ThicknessPopoverView::ThicknessPopoverView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("ThicknessPopoverView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 5, 6, 5);
    column->setSpacing(4);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(int(minimumWidth * sliderSteps), int(maximumWidth * sliderSteps));
    m_slider->setSingleStep(sliderSteps);
    m_slider->setPageStep(sliderSteps);
    m_slider->setFixedWidth(sliderWidth);
    m_slider->setFocusPolicy(Qt::NoFocus);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setContentsMargins(2, 0, 2, 0);
    sliderRow->addWidget(m_slider);
    column->addLayout(sliderRow);

    auto* previewRow = new QHBoxLayout;
    previewRow->setSpacing(5);
    m_preview = new ThicknessPreview(this);
    previewRow->addWidget(m_preview, 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    QFont labelFont = m_label->font();
    labelFont.setPixelSize(10);
    labelFont.setWeight(QFont::Medium);
    m_label->setFont(labelFont);
    EditorViewColors::tintWithPrimary(m_label, 0.5);
    previewRow->addWidget(m_label, 0, Qt::AlignVCenter);
    previewRow->addStretch(1);
    column->addLayout(previewRow);

    AppTooltipHost::install(this);

    connect(m_slider, &QSlider::sliderPressed, this, [this] { sliderEditingChanged(true); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { sliderEditingChanged(false); });
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_state.setLineWidth(double(value) / sliderSteps); });
    connect(&m_state.toolStyle(), &EditorStatePart::changed, this, &ThicknessPopoverView::refresh);
    refresh();
}

QString ThicknessPopoverView::widthLabelText(double lineWidth)
{
    return QString::number(qint64(std::round(lineWidth))) + QStringLiteral(" px");
}

void ThicknessPopoverView::sliderEditingChanged(bool editing)
{
    m_state.setAdjustingLineWidth(editing);
    m_state.setCapturedLineWidthUndoForCurrentDrag(false);
}

void ThicknessPopoverView::refresh()
{
    const double width = m_state.lineWidth();
    const int position = int(std::lround(width * sliderSteps));
    if (m_slider->value() != position && !m_slider->isSliderDown()) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }
    m_preview->setLineWidth(width);
    m_preview->setColor(m_state.selectedColor());
    m_label->setText(widthLabelText(width));
}
