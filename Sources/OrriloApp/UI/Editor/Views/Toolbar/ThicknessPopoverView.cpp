/*
 * Edits the stroke width with a slider, a preview and a label. Slider positions are whole numbers
 * equal to the width times sliderSteps, and every value change sets the state's line width. Three
 * kinds of edit are bracketed by sliderEditingChanged(true) and (false): a mouse drag, a run of
 * slider keys, and a value set through assistive technology. The bracket marks the state as
 * adjusting and resets its per-drag undo flag. refresh runs on each tool-style change and writes
 * the state's width back into the slider (unless it is being dragged), the preview and the label.
 */
#include "UI/Editor/Views/Toolbar/ThicknessPopoverView.h"

#include "Editor/State/EditorState.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/FocusRing.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/Toolbar/ThicknessPreview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
    // Both steps equal sliderSteps, so one arrow or page key changes the width by exactly 1.
    m_slider->setPageStep(sliderSteps);
    m_slider->setFixedWidth(sliderWidth);
    FocusRing::attach(m_slider, FocusRing::Shape::roundedRect, 4);
    m_slider->installEventFilter(this);
    // Spoken in points, as the label under it shows them; a width set from outside is one undo
    // step, as a drag is.
    AccessibleControl* accessible = AccessibleControl::attach(m_slider, QAccessible::Slider);
    accessible->setName(QStringLiteral("Stroke thickness"));
    accessible->setValue({[this] { return m_state.lineWidth(); },
                          [this](double width) {
                              sliderEditingChanged(true);
                              // The value is rounded to the nearest slider position, so the width
                              // lands on the slider's grid.
                              m_slider->setValue(int(std::lround(width * sliderSteps)));
                              sliderEditingChanged(false);
                          },
                          minimumWidth, maximumWidth, 1, &ThicknessPopoverView::widthLabelText});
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

    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        // A mouse press starts a fresh drag. Any key run is dropped without closing it, because
        // the call that follows opens the bracket again.
        m_keyRun = false;
        sliderEditingChanged(true);
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { sliderEditingChanged(false); });
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_state.setLineWidth(double(value) / sliderSteps); });
    connect(&m_state.toolStyle(), &EditorStatePart::changed, this, &ThicknessPopoverView::refresh);
    refresh();
}

QString ThicknessPopoverView::widthLabelText(double lineWidth)
{
    // The width is rounded to whole pixels for display: 2.5 shows "3 px" and 2.4 shows "2 px".
    return QString::number(qint64(std::round(lineWidth))) + QStringLiteral(" px");
}

void ThicknessPopoverView::sliderEditingChanged(bool editing)
{
    m_state.setAdjustingLineWidth(editing);
    // The flag is reset both when an edit starts and when it ends, so each new drag or key run
    // begins without a captured undo step.
    m_state.setCapturedLineWidthUndoForCurrentDrag(false);
}

bool ThicknessPopoverView::isSliderKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void ThicknessPopoverView::endKeyRun()
{
    if (!m_keyRun)
        return;
    m_keyRun = false;
    sliderEditingChanged(false);
}

bool ThicknessPopoverView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_slider)
        return QWidget::eventFilter(watched, event);
    // A run of key presses on the slider is edited as a drag is: one undo step for the whole run,
    // which ends when another key is pressed or the keyboard leaves the slider.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isSliderKey(static_cast<QKeyEvent*>(event)->key())) {
            // Only the first key of a run opens the bracket. It does not open while the mouse is
            // holding the slider, because the drag already opened it.
            if (!m_keyRun && !m_slider->isSliderDown()) {
                m_keyRun = true;
                sliderEditingChanged(true);
            }
        } else {
            // Any other key ends the run, so a following slider key starts a new undo step.
            endKeyRun();
        }
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        // Losing focus or being hidden closes an open run, so the state is not left adjusting.
        endKeyRun();
        break;
    default:
        break;
    }
    // The event is never consumed, so the slider still handles its keys itself.
    return QWidget::eventFilter(watched, event);
}

void ThicknessPopoverView::refresh()
{
    const double width = m_state.lineWidth();
    const int position = int(std::lround(width * sliderSteps));
    // This is skipped while the slider is dragged, so the state's echo does not fight the mouse.
    // Signals are blocked so the write does not loop back through valueChanged into setLineWidth.
    if (m_slider->value() != position && !m_slider->isSliderDown()) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }
    m_preview->setLineWidth(width);
    // The preview draws the width in the editor's selected colour.
    m_preview->setColor(m_state.selectedColor());
    m_label->setText(widthLabelText(width));
}
