#pragma once

#include "Models/OnboardingCaptureShortcuts.h"
#include "UI/Onboarding/FirstScreenshotState.h"
#include "UI/Onboarding/OnboardingTextLayout.h"

#include <QWidget>

class QVariantAnimation;
class SpokenNotice;

// Under the shortcut cards: "Waiting for your first screenshot..." with small stars, the boxed
// "Nice screenshot." with a check mark once one arrived (it springs into place), or the hint to
// use the desktop's screenshot keys, or to save a screenshot into the folder Orrilo watches, after
// the wait ran out (in two lines at most: the folder's path loses its middle where it is long).
class CaptureStatusView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int timeoutTextWidth = 430;
    static constexpr int timeoutMaximumLines = 2;

    CaptureStatusView(const QString& appName, OnboardingCaptureShortcuts shortcuts, FirstScreenshotState state,
                      QWidget* parent = nullptr);

    FirstScreenshotState state() const { return m_state; }
    void setState(FirstScreenshotState state);
    // The folder the text names once the wait ran out; none leaves it out.
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    // The text the view shows in its state.
    QString text() const;
    // The lines the text takes once the wait ran out.
    QList<OnboardingTextLayout::Line> timeoutLines() const;
    // Where the success box stands in its entrance, 0 to 1 (1 once settled).
    qreal entrance() const { return m_entrance; }
    // What a screen reader is told of a new state.
    SpokenNotice* notice() const { return m_notice; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();
    QSizeF successBoxSize() const;
    // The text as it is laid out, the folder's path kept together.
    QString layoutText() const;

    QString m_appName;
    OnboardingCaptureShortcuts m_shortcuts;
    QString m_folder;
    FirstScreenshotState m_state;
    qreal m_entrance = 1;
    QVariantAnimation* m_animation;
    SpokenNotice* m_notice = nullptr;
};
