/*
 * Passes each message through AccessibleText, sends it from the source widget, keeps it, and emits
 * said with it.
 */
#include "UI/Common/SpokenNotice.h"

#include "OrriloPlatform/Desktop/ScreenReaderAnnouncement.h"
#include "UI/Common/AccessibleText.h"

#include <QWidget>

SpokenNotice::SpokenNotice(QWidget* source) : QObject(source), m_source(source) {}

void SpokenNotice::say(const QString& message)
{
    m_message = AccessibleText::spoken(message);
    ScreenReaderAnnouncement::send(m_source, m_message);
    emit said(m_message);
}
