/*
 * Runs the floating-thumbnail onboarding window and keeps it centered on the active screen. The
 * constructor builds the view and the window, and wires the view's completion to finish and the
 * window's moves to windowDidMove. scheduleRecenteringPasses queues delayed centering passes.
 * Those passes run only while shouldMaintainInitialCentering holds, and a final timer clears that
 * flag. Every origin the controller sets is recorded, so a move to one of them is not taken as the
 * user dragging the window. A move anywhere else stops centering for good.
 */
#include "App/FloatingThumbnailOnboardingController.h"

#include "App/OnboardingWindow.h"
#include "OrriloPlatform/Desktop/Screens.h"
#include "UI/Onboarding/FloatingThumbnailOnboardingView.h"
#include "Utilities/AppDisplayName.h"
#include "Utilities/ScreenUtilities.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

FloatingThumbnailOnboardingController::FloatingThumbnailOnboardingController(
    OrriloOnboardingStep initialStep, AppSettings& settings, OnboardingViewState::Requests contentRequests,
    QObject* parent)
    : QObject(parent)
{
    m_rootView = new FloatingThumbnailOnboardingView(AppDisplayName::current(), settings, initialStep,
                                                     std::move(contentRequests));
    m_window = new OnboardingWindow(m_rootView);
    connect(&m_rootView->state(), &OnboardingViewState::completed, this,
            &FloatingThumbnailOnboardingController::finish);
    connect(m_window, &OnboardingWindow::moved, this, &FloatingThumbnailOnboardingController::windowDidMove);
}

// Pending timers are cancelled before the window is deleted, so no pass fires against a deleted
// window.
FloatingThumbnailOnboardingController::~FloatingThumbnailOnboardingController()
{
    cancelPendingRecenteringPasses();
    delete m_window;
}

void FloatingThumbnailOnboardingController::finish(OnboardingCompletionAction action)
{
    // The application may drop this controller on `finished`; it goes at the next turn of the loop,
    // so the window still closes.
    emit finished(action);
    cancelPendingRecenteringPasses();
    m_window->closeFromController();
}

// Example: a frame of (0,0,1440,900) and a size of 600×400 give a center at (720,450) and an
// origin of (420,250).
QPoint FloatingThumbnailOnboardingController::centeredOrigin(const QRectF& screenFrame, QSize size)
{
    return {int(std::round(screenFrame.center().x() - 0.5 * size.width())),
            int(std::round(screenFrame.center().y() - 0.5 * size.height()))};
}

// Clamps the centered origin into the available area, and the left and top edges win when the
// window is larger. Example: available (0,25,1440,875) and a height of 900 give a centered y of 0.
// min(0, 25+875−900=0) is 0, and max(25, 0) makes y 25.
QPoint FloatingThumbnailOnboardingController::originInside(const QRectF& screenFrame, const QRect& available,
                                                           QSize size)
{
    QPoint origin = centeredOrigin(screenFrame, size);
    origin.setX(std::max(available.left(), std::min(origin.x(), available.left() + available.width() - size.width())));
    origin.setY(std::max(available.top(), std::min(origin.y(), available.top() + available.height() - size.height())));
    return origin;
}

void FloatingThumbnailOnboardingController::centerWindowOnActiveScreen()
{
    // The screen choice falls back from the active screen to the primary screen, then to the first
    // listed screen.
    QScreen* screen = ScreenUtilities::activeScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !Screens::all().isEmpty())
        screen = Screens::all().first();
    // Without any screen the desktop places the window itself.
    if (!screen)
        return;
    const QRect available = ScreenUtilities::availableArea(*screen);
    // The window is fitted first, so the size used below is the one after fitting.
    m_window->fitInto(available.size());
    const QPoint origin = originInside(QRectF(screen->geometry()), available, m_window->frameGeometry().size());
    // Each distinct origin is recorded once; the list is never cleared here.
    if (!m_programmaticOrigins.contains(origin))
        m_programmaticOrigins.append(origin);
    m_window->move(origin);
}

void FloatingThumbnailOnboardingController::schedule(int delayMilliseconds, const std::function<void()>& work)
{
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // A timer deletes itself when it fires, which turns its QPointer in the list null.
    connect(timer, &QTimer::timeout, this, [timer, work] {
        timer->deleteLater();
        work();
    });
    m_pendingRecenteringWorkItems.append(timer);
    timer->start(delayMilliseconds);
}

void FloatingThumbnailOnboardingController::scheduleRecenteringPasses()
{
    // Cancelling first means repeated calls replace the pending passes instead of stacking them.
    cancelPendingRecenteringPasses();
    for (const int delay : recenteringDelaysMilliseconds)
        schedule(delay, [this] {
            if (shouldMaintainInitialCentering)
                centerWindowOnActiveScreen();
        });
    // This last timer ends initial centering; any pass scheduled with a longer delay then finds
    // the flag false and does nothing.
    schedule(initialCenteringMilliseconds, [this] { shouldMaintainInitialCentering = false; });
}

void FloatingThumbnailOnboardingController::cancelPendingRecenteringPasses()
{
    for (const QPointer<QTimer>& timer : std::as_const(m_pendingRecenteringWorkItems))
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    m_pendingRecenteringWorkItems.clear();
}

qsizetype FloatingThumbnailOnboardingController::pendingRecenteringPassCount() const
{
    qsizetype count = 0;
    // Only timers that still exist and are running are counted; fired and cancelled ones are not.
    for (const QPointer<QTimer>& timer : m_pendingRecenteringWorkItems)
        if (timer && timer->isActive())
            ++count;
    return count;
}

void FloatingThumbnailOnboardingController::windowDidMove(QPoint origin)
{
    // A move to a recorded origin is the controller's own and is ignored; any other origin is
    // taken as a user move.
    if (m_programmaticOrigins.contains(origin))
        return;
    shouldMaintainInitialCentering = false;
    cancelPendingRecenteringPasses();
}
