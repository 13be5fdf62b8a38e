#pragma once

#include <QObject>

// Watches the keys typed into any window of the application without taking them: each key press
// is reported with the modifiers held, and pressing or releasing a modifier reports the modifiers
// held afterwards. Installed while it exists.
class OnboardingKeyboardMonitor : public QObject
{
    Q_OBJECT

public:
    explicit OnboardingKeyboardMonitor(QObject* parent = nullptr);
    ~OnboardingKeyboardMonitor() override;

    // The modifiers held after a key event: the event's own, with the modifier key it presses or
    // releases applied (X11 reports the state from before the event).
    static Qt::KeyboardModifiers modifiersAfter(int key, bool isPress, Qt::KeyboardModifiers reported);

signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void flagsChanged(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
