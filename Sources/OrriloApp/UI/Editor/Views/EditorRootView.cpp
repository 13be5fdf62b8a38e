#include "UI/Editor/Views/EditorRootView.h"

#include "Editor/State/EditorState.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/SpokenNotice.h"
#include "UI/Editor/Views/Canvas/EditorCanvasView.h"
#include "UI/Editor/Views/EditorHintLine.h"
#include "UI/Editor/Views/EditorViewColors.h"
#include "UI/Editor/Views/EditorWindowAccessor.h"
#include "UI/Editor/Views/Inspector/BackgroundInspectorPanel.h"
#include "UI/Editor/Views/Toolbar/Actions/EditorActionGroup.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

EditorRootView::EditorRootView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("EditorRootView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, hintLineBottomPadding);
    column->setSpacing(0);
    m_toolbar = new EditorToolbar(state, this);
    column->addWidget(m_toolbar, 0, Qt::AlignHCenter);
    column->addSpacing(columnSpacing);
    // The toolbar's document actions, made before the canvas: Tab goes along the whole toolbar
    // before it reaches the text box and the text bar that float over the canvas.
    m_toolbar->actionGroupLayout()->addWidget(new EditorActionGroup(state));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setAlignment(Qt::AlignTop);
    m_canvas = new EditorCanvasView(state, this);
    row->addWidget(m_canvas, 1);
    // The inspector's slot holds the row spacing and the panel, and grows in with the panel.
    m_inspectorSlot = new QWidget(this);
    m_inspectorSlot->setObjectName(QStringLiteral("InspectorSlot"));
    m_inspectorLayout = new QHBoxLayout(m_inspectorSlot);
    m_inspectorLayout->setContentsMargins(rowSpacing, 0, 0, 0);
    m_inspectorLayout->setSpacing(0);
    m_inspectorLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_inspectorSlot->setFixedWidth(0);
    m_inspectorSlot->hide();
    row->addWidget(m_inspectorSlot);
    column->addLayout(row, 1);
    // Below the canvas, not over it: at any size the window is given, the hint never covers the
    // picture. It comes close under the canvas, and takes part of the padding below.
    column->addSpacing(hintLineSpacing);
    m_hintLine = new EditorHintLine(this);
    column->addWidget(m_hintLine);

    m_inspectorAnimation = new QVariantAnimation(this);
    m_inspectorAnimation->setDuration(inspectorAnimationMilliseconds);
    m_inspectorAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_inspectorAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyInspectorProgress(value.toDouble()); });

    setInspectorPanel(new BackgroundInspectorPanel(state));

    m_windowAccessor = new EditorWindowAccessor(this, state);
    m_notice = new SpokenNotice(this);
    // Outermost: tooltips are drawn over the whole content.
    m_tooltipHost = AppTooltipHost::install(this);

    connect(&m_state, &EditorState::changed, this, &EditorRootView::refresh);
    refresh();
}

void EditorRootView::giveKeyboardBackFromInspector()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_inspectorPanel || !m_inspectorPanel->isAncestorOf(focus))
        return;
    QWidget* before = m_keyboardBeforeInspector;
    m_keyboardBeforeInspector = nullptr;
    if (before && before->isVisible())
        before->setFocus(Qt::OtherFocusReason);
    else
        focus->clearFocus();
}

void EditorRootView::setInspectorPanel(QWidget* panel)
{
    if (m_inspectorPanel)
        m_inspectorPanel->deleteLater();
    m_inspectorPanel = panel;
    if (panel) {
        panel->setParent(m_inspectorSlot);
        panel->setFixedWidth(inspectorWidth);
        m_inspectorLayout->addWidget(panel);
    }
    m_inspectorShown = false;
    applyInspectorProgress(0);
    refresh();
}

void EditorRootView::applyInspectorProgress(double progress)
{
    m_inspectorProgress = progress;
    m_inspectorSlot->setFixedWidth(int(std::lround(progress * (rowSpacing + inspectorWidth))));
    m_inspectorSlot->setVisible(progress > 0);
    if (!m_inspectorPanel)
        return;
    // The fade exists only while the panel slides: Qt draws no effect nested in another, and the
    // panel's sliders fade with one of their own, so a fade left in place hid them.
    if (progress > 0 && progress < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_inspectorPanel->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_inspectorPanel);
            m_inspectorPanel->setGraphicsEffect(fade);
        }
        fade->setOpacity(progress);
    } else {
        m_inspectorPanel->setGraphicsEffect(nullptr);
    }
}

void EditorRootView::refresh()
{
    const bool shown = m_state.showBackgroundInspector() && m_inspectorPanel;
    if (shown == m_inspectorShown)
        return;
    m_inspectorShown = shown;
    if (shown) {
        QWidget* focus = QApplication::focusWidget();
        m_keyboardBeforeInspector = focus && focus->window() == window() ? focus : nullptr;
    } else {
        giveKeyboardBackFromInspector();
    }
    m_inspectorAnimation->stop();
    if (!isVisible()) {
        applyInspectorProgress(shown ? 1 : 0);
        return;
    }
    m_inspectorAnimation->setStartValue(m_inspectorProgress);
    m_inspectorAnimation->setEndValue(shown ? 1.0 : 0.0);
    m_inspectorAnimation->start();
}

void EditorRootView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}
