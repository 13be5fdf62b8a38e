#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch: a rounded track with a knob that slides to the trailing end when on. Click or
// Space toggles it; the knob slides over 0.15 s.
class OnboardingSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize trackSize{38, 22};

    explicit OnboardingSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return trackSize + QSize(4, 4); }
    // 0 off, 1 on, between while the knob slides.
    qreal knobPosition() const { return m_knobPosition; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qreal m_knobPosition = 0;
    bool m_showsFocus = false;
    QVariantAnimation* m_animation;
};
