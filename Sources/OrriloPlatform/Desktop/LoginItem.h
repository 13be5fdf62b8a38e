#pragma once

#include "OrriloPlatform/Storage/MainBundle.h"

#include <QString>

// Start at login through an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<bundle id>.desktop)
// that runs the bundle's executable.
class LoginItem
{
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    explicit LoginItem(MainBundle bundle);

    Status status() const;
    bool registerItem(QString* errorDescription);
    bool unregisterItem(QString* errorDescription);
    QString desktopEntryPath() const;

    static QString quotedExecArgument(const QString& argument);

private:
    MainBundle m_bundle;
};
