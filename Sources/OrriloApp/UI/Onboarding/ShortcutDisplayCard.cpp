/*
 * Draws one shortcut card: a row of key caps joined by "+" signs, with a caption below, and
 * animates each cap between raised and pressed. caps() is the single source of the cap list. The
 * constructor, setPressedKeys and paintEvent each call it and rely on it giving the same count and
 * order for the same keys, so that index i of m_progress and m_animations belongs to cap i.
 * Pressed state changes only through setPressedKeys, which starts the animations. Each animation's
 * valueChanged writes that cap's progress and repaints.
 */
#include "UI/Onboarding/ShortcutDisplayCard.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingPainting.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace {

constexpr qreal rowSpacing = 6;
constexpr qreal captionSpacing = 14;

QFont plusFont() { return OnboardingFont::system(15, QFont::DemiBold); }
QFont captionFont() { return OnboardingFont::system(13, QFont::Medium); }

} // namespace

// Labels are translated in Qt's "QShortcut" context. Each modifier cap is at least modifierWidth
// (58) wide and the key's cap at least digitWidth (48), either widened if its legend needs more
// room.
QList<ShortcutKeyBadge> ShortcutDisplayCard::caps(QKeyCombination keys, const QSet<OnboardingShortcutKey>& pressedKeys)
{
    // Qt's own order and words, so the caps read as the shortcut's text does.
    static const struct
    {
        Qt::KeyboardModifier modifier;
        OnboardingShortcutKey key;
        const char* label;
    } modifiers[] = {
        {Qt::MetaModifier, OnboardingShortcutKey::control, "Meta"},
        {Qt::ControlModifier, OnboardingShortcutKey::command, "Ctrl"},
        {Qt::AltModifier, OnboardingShortcutKey::option, "Alt"},
        {Qt::ShiftModifier, OnboardingShortcutKey::shift, "Shift"},
    };
    QList<ShortcutKeyBadge> result;
    // Walking the table rather than the flags fixes the caps' order, whatever order the flags were
    // set in. A modifier's cap shows pressed when the key paired with it in the table is held.
    for (const auto& modifier : modifiers) {
        if (keys.keyboardModifiers().testFlag(modifier.modifier))
            result.append(ShortcutKeyBadge::make(QCoreApplication::translate("QShortcut", modifier.label),
                                                 pressedKeys.contains(modifier.key), ShortcutKeyBadge::modifierWidth));
    }
    // The main key is always appended, so the list has at least one cap, and that cap is last.
    result.append(ShortcutKeyBadge::make(QKeySequence(keys.key()).toString(QKeySequence::NativeText),
                                         pressedKeys.contains(onboardingShortcutKey(keys.key())),
                                         ShortcutKeyBadge::digitWidth));
    return result;
}

ShortcutDisplayCard::ShortcutDisplayCard(OnboardingShortcutCombo shortcut, QKeyCombination keys,
                                         QSet<OnboardingShortcutKey> pressedKeys, QWidget* parent)
    : QWidget(parent), m_shortcut(shortcut), m_keys(keys), m_pressedKeys(std::move(pressedKeys))
{
    // The card ignores the pointer and keeps the size of its sizeHint.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The accessible name is the caption, ": ", and the whole combination in the platform's native
    // text.
    AccessibleControl::attach(this, QAccessible::StaticText)
        ->setName(OnboardingTexts::shortcutCaption(m_shortcut) + QStringLiteral(": ")
                  + QKeySequence(m_keys).toString(QKeySequence::NativeText));
    for (const ShortcutKeyBadge& cap : caps(m_keys, m_pressedKeys)) {
        // The cap's position in m_progress is captured by the lambda below. Initial progress is
        // set directly, without animating, so a card created while keys are held shows them
        // pressed at once.
        const int index = int(m_progress.size());
        m_progress.append(cap.isPressed ? 1 : 0);
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(ShortcutKeyBadge::animationMilliseconds);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, index](const QVariant& value) {
            m_progress[index] = value.toReal();
            update();
        });
        m_animations.append(animation);
    }
}

void ShortcutDisplayCard::setPressedKeys(const QSet<OnboardingShortcutKey>& pressedKeys)
{
    // An equal set of held keys changes no cap, so nothing restarts.
    if (pressedKeys == m_pressedKeys)
        return;
    // Comparing caps before and after by index means only the caps whose state flipped animate.
    const QList<ShortcutKeyBadge> before = caps(m_keys, m_pressedKeys);
    m_pressedKeys = pressedKeys;
    const QList<ShortcutKeyBadge> after = caps(m_keys, m_pressedKeys);
    for (qsizetype index = 0; index < after.size(); ++index) {
        if (after[index].isPressed == before[index].isPressed)
            continue;
        QVariantAnimation* animation = m_animations[index];
        animation->stop();
        // The animation starts from the cap's current progress, so a key released partway through
        // does not jump. Released at 0.4, the cap runs from 0.4 to 0 over the full 100 ms.
        animation->setStartValue(m_progress[index]);
        animation->setEndValue(after[index].isPressed ? 1.0 : 0.0);
        animation->start();
    }
}

QSize ShortcutDisplayCard::sizeHint() const
{
    // The width is fixed at 250 + 2*18 = 286, whatever the caps need. The height is 58 for the
    // caps, 14 of spacing, one caption line, and 18 of padding above and below.
    const qreal height = ShortcutKeyBadge::height + captionSpacing + QFontMetricsF(captionFont()).height();
    return {qCeil(contentWidth + 2 * padding), qCeil(height + 2 * padding)};
}

void ShortcutDisplayCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OnboardingPainting::fillAndStroke(painter, QRectF(rect()), 16, OnboardingTheme::surfaceRaised(),
                                      OnboardingTheme::border());

    const QList<ShortcutKeyBadge> keyCaps = caps(m_keys, m_pressedKeys);
    const QFontMetricsF plusMetrics(plusFont());
    const qreal plusWidth = plusMetrics.horizontalAdvance(QStringLiteral("+"));
    // Before each cap after the first comes a "+" as wide as its advance, then a gap of 6. After
    // each cap, x moves past its width plus 6.
    qreal x = padding;
    const qreal top = padding;
    for (qsizetype index = 0; index < keyCaps.size(); ++index) {
        if (index > 0) {
            painter.setFont(plusFont());
            painter.setPen(OnboardingTheme::textHelper());
            painter.drawText(QRectF(x, top, plusWidth, ShortcutKeyBadge::height), Qt::AlignCenter, QStringLiteral("+"));
            x += plusWidth + rowSpacing;
        }
        keyCaps[index].paint(painter, QPointF(x, top), m_progress[index]);
        x += keyCaps[index].width + rowSpacing;
    }

    const QFontMetricsF captionMetrics(captionFont());
    painter.setFont(captionFont());
    painter.setPen(OnboardingTheme::textHelper());
    // The caption's baseline is placed its ascent below a top 14 under the caps, so the top of its
    // text sits 14 below the caps.
    painter.drawText(QPointF(padding, top + ShortcutKeyBadge::height + captionSpacing + captionMetrics.ascent()),
                     OnboardingTexts::shortcutCaption(m_shortcut));
}
