#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"

#include "Models/AppSettings.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"
#include "UI/Common/FocusRing.h"
#include "UI/Onboarding/DemoStepView.h"
#include "UI/Onboarding/FirstScreenshotStepView.h"
#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingKeyboardMonitor.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTextBlock.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"
#include "UI/Onboarding/PermissionsStepView.h"
#include "UI/Onboarding/StepIndicator.h"
#include "UI/Onboarding/StepTransition.h"
#include "UI/Onboarding/WelcomeStepView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int stepTopPadding = 32;
constexpr int stepSidePadding = 44;
constexpr int footerHeight = 54;
constexpr int footerSidePadding = 28;
constexpr int footerTopPadding = 12;
constexpr int footerBottomPadding = 20;
constexpr int hintFontSize = 12;
constexpr int hintSpacing = 14;
constexpr int hintMaximumLines = 3;
// The ring around a title that holds the keyboard.
constexpr double focusRingRadius = 6;

} // namespace

FloatingThumbnailOnboardingView::FloatingThumbnailOnboardingView(const QString& appName, AppSettings& settings,
                                                                 OrriloOnboardingStep initialStep,
                                                                 OnboardingViewState::Requests requests,
                                                                 QWidget* parent)
    : QWidget(parent), m_appName(appName), m_settings(settings),
      m_state(new OnboardingViewState(initialStep, std::move(requests), this)), m_stepArea(new QWidget(this)),
      m_transition(new StepTransition(this)), m_stepIndicator(new StepIndicator(initialStep, this)),
      m_primaryButton(new FooterButton(m_state->primaryAction(), this)),
      m_hint(new OnboardingTextBlock(
          QString(),
          {OnboardingFont::system(hintFontSize), OnboardingTheme::textHelper(), 0, false, 0, hintMaximumLines}, this))
{
    setFixedSize(cardSize);
    setAttribute(Qt::WA_TranslucentBackground);
    // The card takes the keys its controls and titles leave (Return for the footer's action), but
    // never the keyboard itself: the keyboard is always on a step's title or a control, so a screen
    // reader reads the window once, by its title, and then what the keyboard is on.
    setFocusPolicy(Qt::NoFocus);
    // To a screen reader the card is only the frame of what it holds, inside the named window.
    AccessibleControl::attach(this, QAccessible::Grouping);
    layOutCard();
    showStep(initialStep);

    connect(m_state, &OnboardingViewState::changed, this, &FloatingThumbnailOnboardingView::refreshFooter);
    connect(m_state, &OnboardingViewState::stepChanged, this, &FloatingThumbnailOnboardingView::showStep);
}

FloatingThumbnailOnboardingView::~FloatingThumbnailOnboardingView() { removeKeyboardMonitors(); }

QRect FloatingThumbnailOnboardingView::stepAreaRect(QSize card)
{
    const int footerTop = card.height() - footerBottomPadding - footerHeight - footerTopPadding;
    return {stepSidePadding, stepTopPadding, std::max(0, card.width() - 2 * stepSidePadding),
            std::max(0, footerTop - stepTopPadding)};
}

QRect FloatingThumbnailOnboardingView::footerRect(QSize card)
{
    return {footerSidePadding, card.height() - footerBottomPadding - footerHeight,
            std::max(0, card.width() - 2 * footerSidePadding), footerHeight};
}

void FloatingThumbnailOnboardingView::layOutCard()
{
    const QRect stepArea = stepAreaRect(size());
    m_stepArea->setGeometry(stepArea);
    m_transition->setGeometry(stepArea);
    if (m_activeStepView)
        m_activeStepView->setGeometry(QRect(QPoint(0, 0), stepArea.size()));
    const QRect footer = footerRect(size());
    m_stepIndicator->setGeometry(
        QRect(QPoint(0, 0), m_stepIndicator->sizeHint())
            .translated(footer.center() - QRect(QPoint(0, 0), m_stepIndicator->sizeHint()).center()));
    refreshFooter();
}

void FloatingThumbnailOnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutCard();
}

bool FloatingThumbnailOnboardingView::isTransitionRunning() const { return m_transition->isRunning(); }

QWidget* FloatingThumbnailOnboardingView::makeStepView(OrriloOnboardingStep step)
{
    switch (step) {
    case OrriloOnboardingStep::welcome:
        return new WelcomeStepView(m_appName, m_stepArea);
    case OrriloOnboardingStep::permissions: {
        LaunchSetupCard::Binding launchAtLogin{[settings = &m_settings] { return settings->launchAtLogin(); },
                                               [settings = &m_settings](bool on) { settings->setLaunchAtLogin(on); }};
        auto* view = new PermissionsStepView(m_appName, *m_state, std::move(launchAtLogin), m_stepArea);
        connect(&m_settings, &AppSettings::launchAtLoginChanged, view->launchSetupCard(),
                [card = view->launchSetupCard()] {
                    // The setting holds the new value only after announcing it.
                    QMetaObject::invokeMethod(card, &LaunchSetupCard::refresh, Qt::QueuedConnection);
                });
        return view;
    }
    case OrriloOnboardingStep::demo:
        return new DemoStepView(m_appName, m_stepArea);
    case OrriloOnboardingStep::firstScreenshot:
        return new FirstScreenshotStepView(m_appName, *m_state, m_stepArea);
    }
    return nullptr;
}

void FloatingThumbnailOnboardingView::showStep(OrriloOnboardingStep step)
{
    QWidget* arriving = makeStepView(step);
    arriving->setGeometry(QRect(QPoint(0, 0), m_stepArea->size()));
    if (arriving->layout())
        arriving->layout()->activate();
    QPointer<QWidget> leaving = m_activeStepView;
    m_activeStepView = arriving;
    m_stepIndicator->setCurrent(step);
    refreshFooter();

    if (!leaving || !isVisible()) {
        if (leaving)
            leaving->deleteLater();
        arriving->show();
        return;
    }
    // The arriving step replaces the leaving one with a short cross-fade of their pictures. It is in
    // place under the pictures from the start, so that a click during the change reaches it.
    const QPixmap leavingPicture = leaving->grab();
    const QPixmap arrivingPicture = arriving->grab();
    leaving->hide();
    leaving->deleteLater();
    arriving->show();
    m_transition->run(leavingPicture, arrivingPicture);
    moveKeyboardInto(arriving);
}

void FloatingThumbnailOnboardingView::moveKeyboardInto(QWidget* step)
{
    // The keyboard moves onto the title of the step, which a screen reader reads with the step's
    // text (the text that follows the title), and which shows the focus ring when a key brought
    // it there; Tab goes on from there through the step's controls to the footer's button. The
    // title takes the keyboard only so: Tab never stops there.
    if (!step)
        return;
    const QList<OnboardingTextBlock*> blocks = step->findChildren<OnboardingTextBlock*>();
    for (qsizetype index = 0; index < blocks.size(); ++index) {
        OnboardingTextBlock* title = blocks[index];
        if (!title->style().isHeading)
            continue;
        if (index + 1 < blocks.size())
            AccessibleText::setDescription(title, blocks[index + 1]->text());
        FocusRing::attachToText(title, focusRingRadius);
        title->setFocus(Qt::OtherFocusReason);
        return;
    }
}

bool FloatingThumbnailOnboardingView::focusNextPrevChild(bool next)
{
    // Tab goes through the step's title and controls as they are made, and then to the footer's
    // button: the order a reader meets them, although every step (and a control a step makes
    // later) comes after the button in the window's own order.
    QList<QWidget*> order;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
        if (widget != m_primaryButton && isAncestorOf(widget))
            order << widget;
    order << m_primaryButton;
    const auto takesTab = [](const QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
    };
    const qsizetype count = order.size();
    // From the step's title, which is no stop of its own, Tab starts at the first stop.
    QWidget* focus = QApplication::focusWidget();
    const qsizetype from = focus && takesTab(focus) ? order.indexOf(focus) : -1;
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype start = from < 0 ? (next ? -1 : count) : from;
        QWidget* candidate = order[((start + (next ? step : -step)) % count + count) % count];
        if (takesTab(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void FloatingThumbnailOnboardingView::mousePressEvent(QMouseEvent* event)
{
    // A press on the card's background leaves the keyboard where it is, or, where it had none (a
    // control that a click does not give it to let it go), puts it on the step's title, so that the
    // card's keys go on acting.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window())
        moveKeyboardInto(m_activeStepView);
    event->ignore();
}

void FloatingThumbnailOnboardingView::refreshFooter()
{
    m_primaryButton->setAction(m_state->primaryAction());
    const QSize size = m_primaryButton->sizeHint();
    const QRect footer = footerRect(this->size());
    m_primaryButton->setGeometry(footer.right() + 1 - size.width(), footer.center().y() + 1 - size.height() / 2,
                                 size.width(), size.height());

    // Between the step dots and the button, its lines ending beside the button.
    const QString hint = m_state->primaryActionHint();
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    AccessibleText::setDescription(m_primaryButton, hint);
    if (hint.isEmpty())
        return;
    const int left = m_stepIndicator->geometry().right() + 1 + hintSpacing;
    const int available = std::max(0, m_primaryButton->geometry().left() - hintSpacing - left);
    int width = 0;
    for (const QString& line : m_hint->lines(available))
        width = std::max(width, QFontMetrics(m_hint->style().font).horizontalAdvance(line) + 1);
    width = std::min(available, width);
    const int height = m_hint->heightForWidth(width);
    m_hint->setGeometry(m_primaryButton->geometry().left() - hintSpacing - width, footer.center().y() + 1 - height / 2,
                        width, height);
}

void FloatingThumbnailOnboardingView::installKeyboardMonitorsIfNeeded()
{
    if (m_keyboardMonitor)
        return;
    m_keyboardMonitor = new OnboardingKeyboardMonitor(this);
    connect(m_keyboardMonitor, &OnboardingKeyboardMonitor::keyDown, m_state, &OnboardingViewState::handleKeyDown);
    connect(m_keyboardMonitor, &OnboardingKeyboardMonitor::flagsChanged, m_state,
            &OnboardingViewState::handleFlagsChanged);
}

void FloatingThumbnailOnboardingView::removeKeyboardMonitors()
{
    delete m_keyboardMonitor;
    m_keyboardMonitor = nullptr;
}

void FloatingThumbnailOnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    installKeyboardMonitorsIfNeeded();
    moveKeyboardInto(m_activeStepView);
    m_state->appear();
}

void FloatingThumbnailOnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        removeKeyboardMonitors();
}

void FloatingThumbnailOnboardingView::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter presses the footer's button, as the default button of a window.
    // (Enter on the keypad carries the keypad modifier.)
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (m_primaryButton->isEnabled())
            m_primaryButton->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingThumbnailOnboardingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = OnboardingTheme::border();
    border.setAlphaF(0.7);
    OnboardingPainting::fillAndStroke(painter, QRectF(rect()), cornerRadius, OnboardingTheme::surface(), border);
}
