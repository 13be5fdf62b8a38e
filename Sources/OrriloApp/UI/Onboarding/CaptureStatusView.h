#pragma once

#include "Models/OnboardingCaptureShortcuts.h"
#include "UI/Onboarding/FirstScreenshotState.h"

#include <QWidget>

class QVariantAnimation;

// Under the shortcut cards: "Waiting for your first screenshot..." with small stars, the boxed
// "Nice screenshot." with a check mark once one arrived (it springs into place), or the hint to
// use the desktop's screenshot keys after the wait ran out.
class CaptureStatusView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int timeoutTextWidth = 430;

    CaptureStatusView(const QString& appName, OnboardingCaptureShortcuts shortcuts, FirstScreenshotState state,
                      QWidget* parent = nullptr);

    FirstScreenshotState state() const { return m_state; }
    void setState(FirstScreenshotState state);
    // The text the view shows in its state.
    QString text() const;
    // Where the success box stands in its entrance, 0 to 1 (1 once settled).
    qreal entrance() const { return m_entrance; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF successBoxSize() const;

    QString m_appName;
    OnboardingCaptureShortcuts m_shortcuts;
    FirstScreenshotState m_state;
    qreal m_entrance = 1;
    QVariantAnimation* m_animation;
};
