#include "AppDelegate.h"

bool AppDelegate::handleApplicationsInstallPromptIfNeeded() { return false; }
