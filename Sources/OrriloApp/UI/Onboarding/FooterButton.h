#pragma once

#include "UI/Onboarding/FooterAction.h"
#include "UI/Onboarding/HoverButtonStyle.h"

#include <QAbstractButton>

class QVariantAnimation;

// A push button of the onboarding: its title on a filled (primary) or outlined (secondary) rounded
// rectangle, 40 high and 20 wider than the title on each side. Hovering darkens a filled button,
// pressing shrinks it a little (animated), and a disabled one is faded and ignores clicks. Tab
// reaches it; Space presses it.
class FooterButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FooterButton(FooterAction action, QWidget* parent = nullptr);

    const FooterAction& action() const { return m_action; }
    void setAction(FooterAction action);
    bool isHovering() const { return m_isHovering; }
    // The drawn scale, 0.98 to 1 while the press animates.
    qreal currentScale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void animateScale(bool pressed);

    FooterAction m_action;
    bool m_isHovering = false;
    bool m_showsFocus = false;
    qreal m_scale = 1;
    QVariantAnimation* m_pressAnimation;
};
