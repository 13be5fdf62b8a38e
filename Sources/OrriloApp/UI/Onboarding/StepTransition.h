#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

// Pictures of the leaving and the arriving step, cross-faded over 0.18 s (ease-out) while the
// arriving one grows from 98.5 % and the leaving one shrinks to it. Shown over the step area for
// the length of a step change, on the card's own white, hiding the arriving step that already
// takes clicks below it (clicks pass through); then it hides itself and reports that it is done.
class StepTransition : public QWidget
{
    Q_OBJECT

public:
    static constexpr int durationMilliseconds = 180;
    static constexpr qreal startScale = 0.985;

    explicit StepTransition(QWidget* parent = nullptr);

    void run(const QPixmap& leaving, const QPixmap& arriving);
    bool isRunning() const;

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_leaving;
    QPixmap m_arriving;
    qreal m_progress = 1;
    QVariantAnimation* m_animation;
};
