#pragma once

#include <QAccessible>

// Qt's bridge reaches the accessibility bus a moment after the application starts, and a window that
// came up before (the onboarding at the first launch) was activated, and took the keyboard, while
// nobody listened. Once the bridge listens, the screen reader is told again which window of Orrilo
// is active and what holds its keyboard, so that it reads the window and the element as it would
// have.
class ScreenReaderCatchUp : public QAccessible::ActivationObserver
{
public:
    // Once, before the first window shows.
    static void install();

    void accessibilityActiveChanged(bool active) override;
};
