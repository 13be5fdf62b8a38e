#include "AppDelegate.h"

void AppDelegate::handleNewScreenshot(const QString&, std::optional<quint32>) {}

void AppDelegate::openIslandToolFromMenu() {}

void AppDelegate::openEditorFromMenu(const std::optional<QString>&) {}
