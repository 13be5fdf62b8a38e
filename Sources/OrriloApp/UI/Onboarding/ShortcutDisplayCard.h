#pragma once

#include "Models/OnboardingShortcutCombo.h"
#include "Models/OnboardingShortcutKey.h"
#include "UI/Onboarding/ShortcutKeyBadge.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

class QVariantAnimation;

// One of the desktop's screenshot shortcuts as a row of key caps (Command, Shift and the digit)
// above the action's name. Each cap shows itself pressed while its key is held down.
class ShortcutDisplayCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal contentWidth = 250;
    static constexpr qreal padding = 18;

    ShortcutDisplayCard(OnboardingShortcutCombo shortcut, QSet<OnboardingShortcutKey> pressedKeys,
                        QWidget* parent = nullptr);

    // The three caps of a combination with the held keys.
    static QList<ShortcutKeyBadge> caps(OnboardingShortcutCombo shortcut,
                                        const QSet<OnboardingShortcutKey>& pressedKeys);

    OnboardingShortcutCombo shortcut() const { return m_shortcut; }
    void setPressedKeys(const QSet<OnboardingShortcutKey>& pressedKeys);
    // Where each cap stands in its animation (0 raised, 1 pressed).
    qreal pressedProgress(int capIndex) const { return m_progress.value(capIndex); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingShortcutCombo m_shortcut;
    QSet<OnboardingShortcutKey> m_pressedKeys;
    QList<qreal> m_progress;
    QList<QVariantAnimation*> m_animations;
};
