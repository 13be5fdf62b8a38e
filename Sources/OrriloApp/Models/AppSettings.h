#pragma once

#include "Models/DisplayPosition.h"
#include "Models/IslandDurationMode.h"
#include "Models/IslandSide.h"
#include "Models/IslandSize.h"
#include "Models/ScreenshotLocationMode.h"
#include "Models/SettingsTable.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Storage/UserDefaults.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <optional>

// The user's choices, kept in the application's defaults under "settings.<property>".
// Every assignment announces objectWillChange(), hands the new value to the property's signal
// before the property holds it, and then writes the settings again, even when nothing changed.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    // The application's instance, which the application composes at first use.
    static AppSettings& shared();

    // Loads from `defaults` after copying what `previousDefaults` (the former product's suite)
    // holds and `defaults` lacks.
    AppSettings(UserDefaults defaults, std::optional<UserDefaults> previousDefaults, MainBundle bundle,
                QObject* parent = nullptr);

    UserDefaults defaults() const { return m_defaults; }

    bool islandEnabled() const { return m_islandEnabled; }
    IslandDurationMode islandDurationMode() const { return m_islandDurationMode; }
    double islandDurationSeconds() const { return m_islandDurationSeconds; }
    qint64 maxHistory() const { return m_maxHistory; }
    IslandSize islandSize() const { return m_islandSize; }
    IslandSide islandSide() const { return m_islandSide; }
    bool pinnedKeepsVisible() const { return m_pinnedKeepsVisible; }
    ScreenshotLocationMode detectLocationMode() const { return m_detectLocationMode; }
    std::optional<QByteArray> manualScreenshotFolderBookmark() const { return m_manualScreenshotFolderBookmark; }
    bool launchAtLogin() const { return m_launchAtLogin; }

    void setIslandEnabled(bool value);
    void setIslandDurationMode(IslandDurationMode value);
    void setIslandDurationSeconds(double value);
    void setMaxHistory(qint64 value);
    void setIslandSize(IslandSize value);
    void setIslandSide(IslandSide value);
    void setPinnedKeepsVisible(bool value);
    void setDetectLocationMode(ScreenshotLocationMode value);
    void setManualScreenshotFolderBookmark(const std::optional<QByteArray>& value);
    void setLaunchAtLogin(bool value);

    // Island origins by display identifier (decimal text); written only by storePositions().
    QMap<QString, DisplayPosition> displayPositions;
    void storePositions();

    // Lets the user pick the screenshot folder and switches to it.
    void chooseManualFolder();

    // Writes the island, history and location settings.
    void store();

signals:
    void objectWillChange();
    void islandEnabledChanged(bool newValue);
    void islandDurationModeChanged(IslandDurationMode newValue);
    void islandDurationSecondsChanged(double newValue);
    void maxHistoryChanged(qint64 newValue);
    void islandSizeChanged(IslandSize newValue);
    void islandSideChanged(IslandSide newValue);
    void pinnedKeepsVisibleChanged(bool newValue);
    void detectLocationModeChanged(ScreenshotLocationMode newValue);
    void manualScreenshotFolderBookmarkChanged(const std::optional<QByteArray>& newValue);
    void launchAtLoginChanged(bool newValue);

private:
    template <typename T, typename Signal>
    void assign(T& field, const T& value, Signal signal);

    void migrateLegacyDefaultsIfNeeded();
    void load();
    void storeLaunchAtLogin();
    void applyLaunchAtLogin(bool enabled);

    UserDefaults m_defaults;
    std::optional<UserDefaults> m_previousDefaults;
    MainBundle m_bundle;

    bool m_islandEnabled = SettingsTable::islandEnabled.defaultValue();
    IslandDurationMode m_islandDurationMode = SettingsTable::islandDurationMode.defaultValue();
    double m_islandDurationSeconds = SettingsTable::islandDurationSeconds.defaultValue();
    qint64 m_maxHistory = SettingsTable::maxHistory.defaultValue();
    IslandSize m_islandSize = SettingsTable::islandSize.defaultValue();
    IslandSide m_islandSide = SettingsTable::islandSide.defaultValue();
    bool m_pinnedKeepsVisible = SettingsTable::pinnedKeepsVisible.defaultValue();
    ScreenshotLocationMode m_detectLocationMode = SettingsTable::detectLocationMode.defaultValue();
    std::optional<QByteArray> m_manualScreenshotFolderBookmark;
    bool m_launchAtLogin = SettingsTable::launchAtLogin.defaultValue();
    // While load() assigns what it read: nothing is written until it is done.
    bool m_loading = false;
};
