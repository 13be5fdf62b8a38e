/*
 * Reports that no install prompt was handled: the check always returns false.
 */
#include "App/AppDelegate.h"

bool AppDelegate::handleApplicationsInstallPromptIfNeeded() { return false; }
