/*
 * Gives the update-check request a body that does nothing.
 */
#include "App/AppDelegate.h"

void AppDelegate::requestUpdateCheck() {}
