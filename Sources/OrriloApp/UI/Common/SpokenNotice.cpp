#include "UI/Common/SpokenNotice.h"

#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AccessibleText.h"

SpokenNotice::SpokenNotice(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // On screen, so that it counts as showing, but a single pixel that paints nothing.
    setGeometry(0, 0, 1, 1);
    AccessibleControl::attach(this, QAccessible::Notification);
    hide();
    m_hide.setSingleShot(true);
    m_hide.setInterval(shownMilliseconds);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void SpokenNotice::say(const QString& message)
{
    // Shown anew each time, so that the same message twice is read twice.
    hide();
    AccessibleText::setName(this, message);
    raise();
    show();
    m_hide.start();
}

QString SpokenNotice::message() const { return accessibleName(); }
