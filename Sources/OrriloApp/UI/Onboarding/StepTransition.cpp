/*
 * Cross-fades between two snapshots of steps. run stores the pictures, shows and raises the
 * overlay, and starts a 0-to-1 animation whose eased value drives paintEvent. When the animation
 * finishes, the overlay hides, releases both pictures and emits finished.
 */
#include "UI/Onboarding/StepTransition.h"

#include "UI/Onboarding/OnboardingTheme.h"

#include <QPainter>
#include <QVariantAnimation>

StepTransition::StepTransition(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until run is called.
    hide();
    m_animation->setDuration(durationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Each animation step stores the eased progress and repaints.
        m_progress = value.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        m_leaving = {};
        m_arriving = {};
        emit finished();
    });
}

bool StepTransition::isRunning() const { return m_animation->state() == QAbstractAnimation::Running; }

void StepTransition::run(const QPixmap& leaving, const QPixmap& arriving)
{
    // Calling run during another run restarts from progress 0 with the new pictures.
    m_animation->stop();
    m_leaving = leaving;
    m_arriving = arriving;
    m_progress = 0;
    show();
    raise();
    m_animation->start();
}

void StepTransition::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), OnboardingTheme::surface());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each picture is scaled about the widget's centre rather than its top left corner.
    const QPointF center = QRectF(rect()).center();
    const auto draw = [&](const QPixmap& picture, qreal opacity, qreal scale) {
        // A cleared picture or zero opacity draws nothing, leaving only the surface fill.
        if (picture.isNull() || opacity <= 0)
            return;
        painter.save();
        painter.setOpacity(opacity);
        painter.translate(center);
        painter.scale(scale, scale);
        painter.translate(-center);
        painter.drawPixmap(QPointF(0, 0), picture);
        painter.restore();
    };
    // At progress 0.5 both pictures are at half opacity and scale 0.9925: the leaving one at 1 -
    // 0.015 * 0.5, the arriving one at 0.985 + 0.015 * 0.5.
    draw(m_leaving, 1 - m_progress, 1 - (1 - startScale) * m_progress);
    draw(m_arriving, m_progress, startScale + (1 - startScale) * m_progress);
}
