#include "UI/Onboarding/OnboardingViewState.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

OnboardingViewState::OnboardingViewState(OrriloOnboardingStep initialStep, Callbacks callbacks, QObject* parent)
    : QObject(parent), m_callbacks(std::move(callbacks)), m_step(initialStep)
{
}

FooterAction OnboardingViewState::primaryAction()
{
    FooterAction action;
    action.kind = OrriloOnboardingButtonKind::primary;
    action.action = [self = QPointer(this)] {
        if (self)
            self->performPrimaryAction();
    };
    switch (m_step) {
    case OrriloOnboardingStep::welcome:
        action.title = QStringLiteral("Continue");
        break;
    case OrriloOnboardingStep::permissions:
        action.title = QStringLiteral("Continue");
        action.isEnabled = effectiveScreenRecording() && effectiveDesktopFolder();
        break;
    case OrriloOnboardingStep::demo:
        action.title = QStringLiteral("Next");
        break;
    case OrriloOnboardingStep::firstScreenshot:
        action.isEnabled = m_firstScreenshotState == FirstScreenshotState::success;
        action.title =
            action.isEnabled ? QStringLiteral("Start Using Orrilo") : QStringLiteral("Waiting for screenshot...");
        break;
    }
    return action;
}

void OnboardingViewState::performPrimaryAction()
{
    // A disabled button ignores clicks; the state is checked again here all the same.
    if (!primaryAction().isEnabled)
        return;
    switch (m_step) {
    case OrriloOnboardingStep::welcome:
        setStep(OrriloOnboardingStep::permissions);
        break;
    case OrriloOnboardingStep::permissions:
        setStep(OrriloOnboardingStep::demo);
        break;
    case OrriloOnboardingStep::demo:
        setStep(OrriloOnboardingStep::firstScreenshot);
        break;
    case OrriloOnboardingStep::firstScreenshot:
        if (m_callbacks.onComplete)
            m_callbacks.onComplete(OnboardingCompletionAction::startUsingOrrilo);
        break;
    }
}

void OnboardingViewState::appear()
{
    subscribeToLiveEventsIfNeeded();
    beginFirstScreenshotListeningIfNeeded();
    if (m_callbacks.onStepChanged)
        m_callbacks.onStepChanged(m_step);
}

void OnboardingViewState::setStep(OrriloOnboardingStep step)
{
    if (step == m_step)
        return;
    m_step = step;
    m_pressedKeys.clear();
    emit stepChanged(step);
    emit changed();
    beginFirstScreenshotListeningIfNeeded();
    if (m_callbacks.onStepChanged)
        m_callbacks.onStepChanged(step);
}

void OnboardingViewState::subscribeToLiveEventsIfNeeded()
{
    if (m_didSubscribeLiveEvents)
        return;
    m_didSubscribeLiveEvents = true;
    if (!m_callbacks.onSubscribeLiveEvents)
        return;
    // The application may report from anywhere; each event is applied on this object's thread, in
    // the order the events came.
    m_callbacks.onSubscribeLiveEvents([self = QPointer(this)](const OnboardingLiveEvent& event) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, event] {
                if (self)
                    self->apply(event);
            },
            Qt::QueuedConnection);
    });
}

void OnboardingViewState::apply(const OnboardingLiveEvent& event)
{
    switch (event.kind) {
    case OnboardingLiveEvent::Kind::captureDetected:
        setFirstScreenshotState(FirstScreenshotState::success);
        return;
    case OnboardingLiveEvent::Kind::screenRecordingChanged:
        if (m_screenRecordingGranted != event.value) {
            m_screenRecordingGranted = event.value;
            emit changed();
        }
        return;
    case OnboardingLiveEvent::Kind::desktopFolderAccessChanged:
        if (m_desktopFolderGranted != event.value) {
            m_desktopFolderGranted = event.value;
            emit changed();
        }
        return;
    case OnboardingLiveEvent::Kind::captureTimeout:
        if (m_firstScreenshotState != FirstScreenshotState::success)
            setFirstScreenshotState(FirstScreenshotState::timeout);
        return;
    }
}

void OnboardingViewState::setFirstScreenshotState(FirstScreenshotState state)
{
    if (state == m_firstScreenshotState)
        return;
    m_firstScreenshotState = state;
    emit firstScreenshotStateChanged(state);
    emit changed();
}

void OnboardingViewState::beginFirstScreenshotListeningIfNeeded()
{
    if (m_step != OrriloOnboardingStep::firstScreenshot || m_firstScreenshotState == FirstScreenshotState::success)
        return;
    setFirstScreenshotState(FirstScreenshotState::waiting);
    if (m_callbacks.onBeginScreenshotCapture)
        m_callbacks.onBeginScreenshotCapture();
}

void OnboardingViewState::toggle(std::optional<bool>& override, bool current, const std::function<bool()>& request)
{
    // Where nothing can grant the permission, the row keeps showing that it is not enabled.
    if (!current && request && !request())
        return;
    override = !current;
}

void OnboardingViewState::toggleScreenRecordingPreview()
{
    toggle(m_screenRecordingPreviewOverride, effectiveScreenRecording(), m_callbacks.onRequestScreenRecordingAccess);
    emit changed();
}

void OnboardingViewState::toggleDesktopFolderPreview()
{
    toggle(m_desktopFolderPreviewOverride, effectiveDesktopFolder(), m_callbacks.onRequestDesktopFolderAccess);
    emit changed();
}

void OnboardingViewState::handleKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_step != OrriloOnboardingStep::firstScreenshot)
        return;
    updatePressedModifierKeys(modifiers);
    // The key as typed with Shift applied, as the digit caps read: Shift-3 is not "3".
    if (key == Qt::Key_3)
        flashPressedDigit(OnboardingShortcutKey::three);
    else if (key == Qt::Key_4)
        flashPressedDigit(OnboardingShortcutKey::four);
}

void OnboardingViewState::handleFlagsChanged(Qt::KeyboardModifiers modifiers)
{
    if (m_step != OrriloOnboardingStep::firstScreenshot)
        return;
    updatePressedModifierKeys(modifiers);
}

void OnboardingViewState::updatePressedModifierKeys(Qt::KeyboardModifiers modifiers)
{
    const QSet<OnboardingShortcutKey> before = m_pressedKeys;
    setPressed(OnboardingShortcutKey::command, modifiers.testFlag(Qt::ControlModifier));
    setPressed(OnboardingShortcutKey::shift, modifiers.testFlag(Qt::ShiftModifier));
    if (m_pressedKeys != before)
        emit changed();
}

void OnboardingViewState::setPressed(OnboardingShortcutKey key, bool pressed)
{
    if (pressed)
        m_pressedKeys.insert(key);
    else
        m_pressedKeys.remove(key);
}

void OnboardingViewState::flashPressedDigit(OnboardingShortcutKey key)
{
    if (!m_pressedKeys.contains(key)) {
        m_pressedKeys.insert(key);
        emit changed();
    }
    QTimer::singleShot(digitFlashMilliseconds, this, [this, key] {
        if (m_step != OrriloOnboardingStep::firstScreenshot)
            return;
        if (m_pressedKeys.remove(key))
            emit changed();
    });
}
