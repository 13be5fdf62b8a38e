#pragma once

#include <QByteArray>
#include <optional>

// Keeps the application out of the desktop's session management (XSMP): its login item starts it
// at every login, so a session manager that restored it as well would start a second one. Qt joins
// the session manager that SESSION_MANAGER names as the application object is made; made before
// that object, this takes the variable away for that moment, and restore() gives it back to the
// programs the application starts.
class SessionManagerOptOut
{
public:
    SessionManagerOptOut();
    ~SessionManagerOptOut();
    SessionManagerOptOut(const SessionManagerOptOut&) = delete;
    SessionManagerOptOut& operator=(const SessionManagerOptOut&) = delete;

    void restore();

private:
    std::optional<QByteArray> m_sessionManager;
};
