/*
 * Gives the island hot-key and interactive screenshot calls bodies that do nothing.
 */
#include "App/AppDelegate.h"

void AppDelegate::registerIslandOpenHotKey() {}

void AppDelegate::unregisterIslandOpenHotKey() {}

void AppDelegate::triggerInteractiveScreenshot() {}
