#pragma once

#include <QString>

class QObject;

// A message a screen reader speaks as it comes, apart from what holds the keyboard: AT-SPI's
// Object:Announcement event, the one Qt sends for its announcement event from Qt 6.8 on. Qt 6.4's
// bridge has no such event, so it is sent here, on the bridge's own connection to the
// accessibility bus and from the element of `source`, which the screen reader then finds in the
// application's tree. Nothing is sent while Qt's accessibility is off (no assistive technology
// asked for it). Call on the GUI thread.
namespace ScreenReaderAnnouncement {

enum class Politeness {
    // After what the screen reader is saying.
    polite = 1,
    // At once, cutting it short.
    assertive = 2,
};

// Whether the event went out.
bool send(QObject* source, const QString& message, Politeness politeness = Politeness::polite);

} // namespace ScreenReaderAnnouncement
