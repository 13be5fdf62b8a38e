#pragma once

#include "Models/OnboardingShortcutCombo.h"
#include "Models/OnboardingShortcutKey.h"
#include "UI/Onboarding/ShortcutKeyBadge.h"

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QSet>
#include <QWidget>

class QVariantAnimation;

// One of the desktop's screenshot shortcuts as a row of key caps (its modifiers, then its key, as
// "Shift" + "Print") above the action's name. Each cap shows itself pressed while its key is held
// down.
class ShortcutDisplayCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal contentWidth = 250;
    static constexpr qreal padding = 18;

    ShortcutDisplayCard(OnboardingShortcutCombo shortcut, QKeyCombination keys, QSet<OnboardingShortcutKey> pressedKeys,
                        QWidget* parent = nullptr);

    // The caps of a key combination with the held keys: one per modifier in Qt's order (Meta,
    // Ctrl, Alt, Shift), then the key, each labelled as Qt names it.
    static QList<ShortcutKeyBadge> caps(QKeyCombination keys, const QSet<OnboardingShortcutKey>& pressedKeys);

    OnboardingShortcutCombo shortcut() const { return m_shortcut; }
    QKeyCombination keys() const { return m_keys; }
    void setPressedKeys(const QSet<OnboardingShortcutKey>& pressedKeys);
    // Where each cap stands in its animation (0 raised, 1 pressed).
    qreal pressedProgress(int capIndex) const { return m_progress.value(capIndex); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingShortcutCombo m_shortcut;
    QKeyCombination m_keys;
    QSet<OnboardingShortcutKey> m_pressedKeys;
    QList<qreal> m_progress;
    QList<QVariantAnimation*> m_animations;
};
