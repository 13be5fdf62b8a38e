/*
 * Carries the onboarding's step, permission rows, first-screenshot progress and held keys between
 * the window and the application. The window calls `appear` first, then drives the state through
 * the footer action, the row toggles and the key handlers. The application's live events arrive
 * through `receive`, which queues each to `apply` on this object's thread. Every visible change
 * emits `changed`, and step moves also emit `stepChanged` and `stepShown`; on the last step only
 * success or timeout enables the button that emits `completed`.
 */
#include "UI/Onboarding/OnboardingViewState.h"

#include "UI/Onboarding/OnboardingTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

OnboardingViewState::OnboardingViewState(OrriloOnboardingStep initialStep, Requests requests, QObject* parent)
    : QObject(parent), m_requests(std::move(requests)), m_step(initialStep)
{
    // Read once here; later changes to the desktop's shortcuts are not seen by this state.
    if (m_requests.captureShortcuts)
        m_captureShortcuts = m_requests.captureShortcuts();
}

QString OnboardingViewState::screenshotFolder() const
{
    return m_requests.screenshotFolder ? m_requests.screenshotFolder() : QString();
}

QString OnboardingViewState::desktopFolder() const
{
    return m_requests.desktopFolder ? m_requests.desktopFolder() : QString();
}

// Example: "/home/u/Pictures/" cleans to "/home/u/Pictures" and gives "Pictures"; a folder equal
// to the Desktop after cleaning gives empty; "/" has no file name, so "/" itself is returned.
QString OnboardingViewState::watchedFolderName() const
{
    const QString folder = screenshotFolder();
    const QString desktop = desktopFolder();
    const QString clean = QDir::cleanPath(folder);
    if (folder.isEmpty() || (!desktop.isEmpty() && clean == QDir::cleanPath(desktop)))
        return {};
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

QString OnboardingViewState::primaryActionHint() const
{
    // No hint outside the permissions step, or once both rows show as on.
    if (m_step != OrriloOnboardingStep::permissions || (effectiveScreenRecording() && effectiveDesktopFolder()))
        return {};
    if (!effectiveScreenRecording())
        return OnboardingTexts::permissionsNeeded(!effectiveDesktopFolder(), watchedFolderName());
    // The folder counts as present when no `screenshotFolderExists` request is given.
    const bool missing = m_requests.screenshotFolderExists && !m_requests.screenshotFolderExists();
    return OnboardingTexts::folderAccessNeeded(watchedFolderName(), missing);
}

FooterAction OnboardingViewState::primaryAction()
{
    FooterAction action;
    action.kind = OrriloOnboardingButtonKind::primary;
    // Guarded by QPointer so that a button outliving this state calls nothing.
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
        // Continue stays greyed until both rows show as on, by their effective values.
        action.isEnabled = effectiveScreenRecording() && effectiveDesktopFolder();
        break;
    case OrriloOnboardingStep::demo:
        action.title = QStringLiteral("Next");
        break;
    case OrriloOnboardingStep::firstScreenshot:
        // Once the wait has run out the user may go on without a screenshot: where the desktop's
        // keys save into another folder, none may ever arrive.
        action.isEnabled = m_firstScreenshotState == FirstScreenshotState::success
                           || m_firstScreenshotState == FirstScreenshotState::timeout;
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
        // Steps move forward one at a time; the last step ends the onboarding instead of moving.
        setStep(OrriloOnboardingStep::permissions);
        break;
    case OrriloOnboardingStep::permissions:
        setStep(OrriloOnboardingStep::demo);
        break;
    case OrriloOnboardingStep::demo:
        setStep(OrriloOnboardingStep::firstScreenshot);
        break;
    case OrriloOnboardingStep::firstScreenshot:
        emit completed(OnboardingCompletionAction::startUsingOrrilo);
        break;
    }
}

void OnboardingViewState::appear()
{
    subscribeToLiveEventsIfNeeded();
    beginFirstScreenshotListeningIfNeeded();
    emit stepShown(m_step);
}

void OnboardingViewState::setStep(OrriloOnboardingStep step)
{
    // Setting the same step again emits nothing and keeps the pressed keys.
    if (step == m_step)
        return;
    m_step = step;
    // Cleared so that keys held on one step are not shown as pressed on the next.
    m_pressedKeys.clear();
    emit stepChanged(step);
    emit changed();
    // Runs after `m_step` is set, because it only starts the wait on the first-screenshot step.
    beginFirstScreenshotListeningIfNeeded();
    emit stepShown(step);
}

void OnboardingViewState::subscribeToLiveEventsIfNeeded()
{
    if (m_didSubscribeLiveEvents)
        return;
    // The flag is set before emitting, so an `appear` reached from a slot of this signal does not
    // subscribe twice.
    m_didSubscribeLiveEvents = true;
    emit liveEventsSubscribed();
}

void OnboardingViewState::receive(const OnboardingLiveEvent& event)
{
    // The event is copied into the queued call, so the caller's object may go away; queued calls
    // run in the order they were posted.
    QMetaObject::invokeMethod(
        this, [this, event] { apply(event); }, Qt::QueuedConnection);
}

void OnboardingViewState::apply(const OnboardingLiveEvent& event)
{
    switch (event.kind) {
    case OnboardingLiveEvent::Kind::captureDetected:
        setFirstScreenshotState(FirstScreenshotState::success);
        return;
    case OnboardingLiveEvent::Kind::screenRecordingChanged:
        // A report equal to the current value emits nothing.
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
        // A timeout arriving after the screenshot was detected leaves success in place.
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
    // Success holds once reached. From idle or timeout the state goes back to waiting, and the
    // listening signal goes out on each `appear` or arrival at this step.
    if (m_step != OrriloOnboardingStep::firstScreenshot || m_firstScreenshotState == FirstScreenshotState::success)
        return;
    setFirstScreenshotState(FirstScreenshotState::waiting);
    emit captureListeningBegan();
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
    toggle(m_screenRecordingPreviewOverride, effectiveScreenRecording(), m_requests.onRequestScreenRecordingAccess);
    // Emitted even when the request was declined and nothing changed.
    emit changed();
}

void OnboardingViewState::toggleDesktopFolderPreview()
{
    toggle(m_desktopFolderPreviewOverride, effectiveDesktopFolder(), m_requests.onRequestDesktopFolderAccess);
    emit changed();
}

void OnboardingViewState::handleKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_step != OrriloOnboardingStep::firstScreenshot)
        return;
    // Modifiers are refreshed from every key press too, not only from flag changes.
    updatePressedModifierKeys(modifiers);
    // The key as typed with the modifiers applied, as the caps read it: Shift-3 is not "3".
    for (const OnboardingShortcutCombo combo :
         {OnboardingShortcutCombo::fullScreen, OnboardingShortcutCombo::selection}) {
        // Only the key part of each combination is compared; the modifiers show separately through
        // the held-key set.
        const Qt::Key shortcutKey = m_captureShortcuts.keys(combo).key();
        if (key == shortcutKey) {
            // The first matching combination wins and is flashed once.
            flashPressedDigit(onboardingShortcutKey(shortcutKey));
            return;
        }
    }
}

void OnboardingViewState::handleFlagsChanged(Qt::KeyboardModifiers modifiers)
{
    if (m_step != OrriloOnboardingStep::firstScreenshot)
        return;
    updatePressedModifierKeys(modifiers);
}

void OnboardingViewState::updatePressedModifierKeys(Qt::KeyboardModifiers modifiers)
{
    // Kept to compare after the update, so `changed` goes out only when the held set differs.
    const QSet<OnboardingShortcutKey> before = m_pressedKeys;
    // Qt's Control, Shift, Alt and Meta map to the command, shift, option and control keys in that
    // order.
    setPressed(OnboardingShortcutKey::command, modifiers.testFlag(Qt::ControlModifier));
    setPressed(OnboardingShortcutKey::shift, modifiers.testFlag(Qt::ShiftModifier));
    setPressed(OnboardingShortcutKey::option, modifiers.testFlag(Qt::AltModifier));
    setPressed(OnboardingShortcutKey::control, modifiers.testFlag(Qt::MetaModifier));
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
    // Bound to this object, so the timer is dropped if the state is destroyed. Each press starts
    // its own timer, and the key is removed when it fires.
    QTimer::singleShot(digitFlashMilliseconds, this, [this, key] {
        // After a step change `setStep` has already cleared the keys, so the timer does nothing.
        if (m_step != OrriloOnboardingStep::firstScreenshot)
            return;
        if (m_pressedKeys.remove(key))
            emit changed();
    });
}
