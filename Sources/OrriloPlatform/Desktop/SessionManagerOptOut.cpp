/*
 * The constructor saves SESSION_MANAGER and unsets it; restore(), called directly or by the
 * destructor, puts the saved value back once.
 */
#include "OrriloPlatform/Desktop/SessionManagerOptOut.h"

#include <QtGlobal>

SessionManagerOptOut::SessionManagerOptOut()
{
    if (!qEnvironmentVariableIsSet("SESSION_MANAGER"))
        return;
    m_sessionManager = qgetenv("SESSION_MANAGER");
    qunsetenv("SESSION_MANAGER");
}

SessionManagerOptOut::~SessionManagerOptOut() { restore(); }

void SessionManagerOptOut::restore()
{
    // Unset from the start, or already given back.
    if (!m_sessionManager)
        return;
    qputenv("SESSION_MANAGER", *m_sessionManager);
    m_sessionManager.reset();
}
