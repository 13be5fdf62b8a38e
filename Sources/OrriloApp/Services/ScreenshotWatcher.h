#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;

// Reports each new screenshot in the screenshot folder once, on the main thread, with the
// identifier of the display under the pointer.
class ScreenshotWatcher : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QString& path, std::optional<quint32> displayID)>;

    ScreenshotWatcher(AppSettings& settings, Callback onNewScreenshot, QObject* parent = nullptr);

    void restartWatcher(bool force);
    void startPollingForLocationChanges();
    void scanDirectoryForNewScreenshots();
    void stop();

private:
    AppSettings& m_settings;
    Callback m_onNewScreenshot;
};
