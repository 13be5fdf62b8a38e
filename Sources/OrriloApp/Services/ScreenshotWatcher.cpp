#include "ScreenshotWatcher.h"

ScreenshotWatcher::ScreenshotWatcher(AppSettings& settings, Callback onNewScreenshot, QObject* parent)
    : QObject(parent), m_settings(settings), m_onNewScreenshot(std::move(onNewScreenshot))
{
}

void ScreenshotWatcher::restartWatcher(bool) {}

void ScreenshotWatcher::startPollingForLocationChanges() {}

void ScreenshotWatcher::scanDirectoryForNewScreenshots() {}

void ScreenshotWatcher::stop() {}
