#pragma once

#include <QColor>

// Colours of the onboarding window (opaque sRGB).
namespace OnboardingTheme {

inline QColor textPrimary() { return QColor(17, 17, 17); }
inline QColor textBody() { return QColor(85, 85, 85); }
// Grey and green dark enough for small text: at least 4.5:1 on every surface of the window.
inline QColor textHelper() { return QColor(112, 112, 112); }
inline QColor border() { return QColor(229, 229, 229); }
inline QColor inactiveDot() { return QColor(221, 221, 221); }
inline QColor surface() { return QColor(255, 255, 255); }
inline QColor surfaceMuted() { return QColor(248, 248, 248); }
inline QColor surfaceRaised() { return QColor(252, 252, 252); }
inline QColor success() { return QColor(36, 122, 72); }
inline QColor warning() { return QColor(196, 64, 56); }

} // namespace OnboardingTheme
