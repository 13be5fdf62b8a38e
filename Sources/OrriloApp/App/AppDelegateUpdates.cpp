#include "AppDelegate.h"

void AppDelegate::requestUpdateCheck() {}
