#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppSettings;

// The status-bar item and its popovers. Hands every user request to the callbacks it was given.
class StatusBarController : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void()> onTriggerScreenshot;
        std::function<void()> onOpenIslandTool;
        std::function<void(std::optional<QString> fileURL)> onOpenEditor;
        std::function<void()> onRefreshLocation;
        std::function<void()> onCheckUpdates;
        std::function<void()> onShowOnboarding;
        std::function<void(bool visible)> onStatusItemVisibilityChanged;
        std::function<void()> onQuit;
    };

    StatusBarController(AppSettings& settings, Callbacks callbacks, QObject* parent = nullptr);

private:
    AppSettings& m_settings;
    Callbacks m_callbacks;
};
