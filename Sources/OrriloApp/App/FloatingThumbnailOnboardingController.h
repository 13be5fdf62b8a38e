#pragma once

#include "Models/OnboardingCompletionAction.h"
#include "Models/OrriloOnboardingStep.h"
#include "UI/Onboarding/OnboardingViewState.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <functional>

class AppSettings;
class FloatingThumbnailOnboardingView;
class OnboardingWindow;
class QTimer;

// Owns the onboarding window with its content, centres it on the screen the user works on and keeps
// it centred for the first 0.45 s unless the user moves it, and closes it when the onboarding
// completes. The application shows, replaces and drops it. GUI thread only.
class FloatingThumbnailOnboardingController : public QObject
{
    Q_OBJECT

public:
    // The content's requests. Its completion the controller handles: it emits `finished`, stops the
    // centring and closes the window.
    FloatingThumbnailOnboardingController(OrriloOnboardingStep initialStep, AppSettings& settings,
                                          OnboardingViewState::Requests contentRequests, QObject* parent = nullptr);
    ~FloatingThumbnailOnboardingController() override;

    static constexpr int recenteringDelaysMilliseconds[] = {0, 120, 300};
    static constexpr int initialCenteringMilliseconds = 450;

    // The origin that centres a window of `size` on a screen frame, rounded to whole points
    // (halves away from zero).
    static QPoint centeredOrigin(const QRectF& screenFrame, QSize size);
    // The centred origin, moved as little as it takes to bring the window inside the screen's area
    // that panels leave (its top-left corner first, where even that is too small).
    static QPoint originInside(const QRectF& screenFrame, const QRect& available, QSize size);

    OnboardingWindow* window() const { return m_window; }
    FloatingThumbnailOnboardingView* rootView() const { return m_rootView; }

    // Moves the window to the centre of the screen under the pointer (else the main screen), inside
    // the room its panels leave, and makes it as small as that room needs.
    void centerWindowOnActiveScreen();
    // Re-centres at 0, 0.12 and 0.3 s, and stops maintaining the centring at 0.45 s.
    void scheduleRecenteringPasses();
    void cancelPendingRecenteringPasses();
    // A move of the window: one to a place the controller did not move it to (the user's or the
    // desktop's) stops the centring.
    void windowDidMove(QPoint origin);

    bool shouldMaintainInitialCentering = false;
    qsizetype pendingRecenteringPassCount() const;

signals:
    // The onboarding completed; the receiver may drop the controller, with `deleteLater`.
    void finished(OnboardingCompletionAction action);

private:
    void schedule(int delayMilliseconds, const std::function<void()>& work);
    void finish(OnboardingCompletionAction action);

    FloatingThumbnailOnboardingView* m_rootView;
    OnboardingWindow* m_window;
    QList<QPointer<QTimer>> m_pendingRecenteringWorkItems;
    // Every origin the controller moved the window to. The desktop reports moves some time after
    // they were asked for, so a report is told apart by where it puts the window, not by when it
    // comes.
    QList<QPoint> m_programmaticOrigins;
};
