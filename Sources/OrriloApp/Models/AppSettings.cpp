/*
 * Holds the app's user settings as a QObject backed by UserDefaults. The constructor first copies
 * prefixed keys from a previous defaults store that the current one lacks. load() then reads every
 * value before assigning any, sets each through its setter so its signals fire, and writes
 * everything back once. After loading, each setter emits objectWillChange and its own signal,
 * assigns the field, and writes the settings. Launch-at-login is written on its own and applied to
 * the login item. Display positions are JSON, written only by storePositions().
 */
#include "Models/AppSettings.h"

#include "Models/SettingsTable.h"
#include "OrriloPlatform/Desktop/LoginItem.h"
#include "OrriloPlatform/Runtime/JSONEncoder.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Storage/Bookmark.h"
#include "OrriloPlatform/Windows/OpenPanel.h"

#include <QJsonDocument>
#include <QJsonObject>

AppSettings::AppSettings(UserDefaults defaults, std::optional<UserDefaults> previousDefaults, MainBundle bundle,
                         QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_previousDefaults(std::move(previousDefaults)),
      m_bundle(std::move(bundle))
{
    // Migration runs first so that load() reads the copied values.
    migrateLegacyDefaultsIfNeeded();
    load();
}

template <typename T, typename Signal>
void AppSettings::assign(T& field, const T& value, Signal signal)
{
    // Both signals run while the field still holds the old value; the new value reaches listeners
    // only as the signal argument. There is no equality check, so setting the same value still
    // emits and writes.
    emit objectWillChange();
    emit(this->*signal)(value);
    field = value;
}

void AppSettings::setIslandEnabled(bool value)
{
    assign(m_islandEnabled, value, &AppSettings::islandEnabledChanged);
    store();
}

void AppSettings::setIslandDurationMode(IslandDurationMode value)
{
    assign(m_islandDurationMode, value, &AppSettings::islandDurationModeChanged);
    store();
}

void AppSettings::setIslandDurationSeconds(double value)
{
    assign(m_islandDurationSeconds, value, &AppSettings::islandDurationSecondsChanged);
    store();
}

void AppSettings::setMaxHistory(qint64 value)
{
    assign(m_maxHistory, value, &AppSettings::maxHistoryChanged);
    store();
}

void AppSettings::setIslandSize(IslandSize value)
{
    assign(m_islandSize, value, &AppSettings::islandSizeChanged);
    store();
}

void AppSettings::setIslandSide(IslandSide value)
{
    assign(m_islandSide, value, &AppSettings::islandSideChanged);
    store();
}

void AppSettings::setPinnedKeepsVisible(bool value)
{
    assign(m_pinnedKeepsVisible, value, &AppSettings::pinnedKeepsVisibleChanged);
    store();
}

void AppSettings::setDetectLocationMode(ScreenshotLocationMode value)
{
    assign(m_detectLocationMode, value, &AppSettings::detectLocationModeChanged);
    store();
}

void AppSettings::setManualScreenshotFolderBookmark(const std::optional<QByteArray>& value)
{
    assign(m_manualScreenshotFolderBookmark, value, &AppSettings::manualScreenshotFolderBookmarkChanged);
    store();
}

void AppSettings::setLaunchAtLogin(bool value)
{
    assign(m_launchAtLogin, value, &AppSettings::launchAtLoginChanged);
    // store() leaves launch-at-login out; it has its own write, which also registers or
    // unregisters the login item.
    storeLaunchAtLogin();
}

void AppSettings::migrateLegacyDefaultsIfNeeded()
{
    if (!m_previousDefaults)
        return;
    const QVariantMap previous = m_previousDefaults->dictionaryRepresentation();
    QVariantMap copied;
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        // Only settings-prefixed keys missing from the current store are copied, so a value
        // already present in the current store is never overwritten.
        if (it.key().startsWith(SettingsTable::settingsPrefix) && !m_defaults.object(it.key()))
            copied.insert(it.key(), it.value());
    }
    if (!copied.isEmpty())
        m_defaults.setValues(copied);
}

void AppSettings::load()
{
    // Everything is read before the first assignment: each assignment writes all settings back.
    const bool islandEnabledValue = SettingsTable::islandEnabled.value(m_defaults);
    const auto durationMode = SettingsTable::islandDurationMode.value(m_defaults);
    const double durationSeconds = SettingsTable::islandDurationSeconds.value(m_defaults);
    const qint64 maxHistoryValue = SettingsTable::maxHistory.value(m_defaults);
    const auto size = SettingsTable::islandSize.value(m_defaults);
    const auto side = SettingsTable::islandSide.value(m_defaults);
    const bool pinnedKeepsVisibleValue = SettingsTable::pinnedKeepsVisible.value(m_defaults);
    const auto locationMode = SettingsTable::detectLocationMode.value(m_defaults);
    const auto bookmark = SettingsTable::manualScreenshotFolderBookmark.stored(m_defaults);
    const bool launchAtLoginValue = SettingsTable::launchAtLogin.value(m_defaults);

    QMap<QString, DisplayPosition> positions;
    // All or nothing: if the data is not a JSON object, or any entry fails
    // DisplayPosition::fromJson, every position is dropped and the map stays empty.
    if (const auto data = SettingsTable::displayPositions.stored(m_defaults)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        bool valid = document.isObject();
        const QJsonObject object = document.object();
        for (auto it = object.begin(); valid && it != object.end(); ++it) {
            const auto position = DisplayPosition::fromJson(it.value());
            valid = position.has_value();
            if (valid)
                positions.insert(it.key(), *position);
        }
        if (!valid)
            positions.clear();
    }

    // Announced one by one, written back once.
    m_loading = true;
    setIslandEnabled(islandEnabledValue);
    setIslandDurationMode(durationMode);
    setIslandDurationSeconds(durationSeconds);
    setMaxHistory(maxHistoryValue);
    setIslandSize(size);
    setIslandSide(side);
    setPinnedKeepsVisible(pinnedKeepsVisibleValue);
    setDetectLocationMode(locationMode);
    setManualScreenshotFolderBookmark(bookmark);
    setLaunchAtLogin(launchAtLoginValue);
    // Assigned directly, with no signal and no write; the stored JSON stays as it was read.
    displayPositions = positions;
    m_loading = false;
    // The single write after loading stores the values just read.
    store();
    // Also brings the system login item in line with the loaded setting.
    storeLaunchAtLogin();
}

void AppSettings::store()
{
    if (m_loading)
        return;
    QVariantMap values{
        SettingsTable::islandEnabled.entry(m_islandEnabled),
        SettingsTable::islandDurationMode.entry(m_islandDurationMode),
        SettingsTable::islandDurationSeconds.entry(m_islandDurationSeconds),
        SettingsTable::maxHistory.entry(m_maxHistory),
        SettingsTable::islandSize.entry(m_islandSize),
        SettingsTable::islandSide.entry(m_islandSide),
        SettingsTable::pinnedKeepsVisible.entry(m_pinnedKeepsVisible),
        SettingsTable::detectLocationMode.entry(m_detectLocationMode),
    };
    QStringList removed;
    // An absent bookmark is removed from the store rather than written as empty, in the same
    // setValues call as the rest.
    if (m_manualScreenshotFolderBookmark)
        values.insert(SettingsTable::manualScreenshotFolderBookmark.key(),
                      SettingsTable::manualScreenshotFolderBookmark.storedValue(*m_manualScreenshotFolderBookmark));
    else
        removed.append(SettingsTable::manualScreenshotFolderBookmark.key());
    m_defaults.setValues(values, removed);
}

void AppSettings::storeLaunchAtLogin()
{
    if (m_loading)
        return;
    SettingsTable::launchAtLogin.write(m_defaults, m_launchAtLogin);
    applyLaunchAtLogin(m_launchAtLogin);
}

void AppSettings::applyLaunchAtLogin(bool enabled)
{
    // Only a bundle whose path extension is "app" is registered or unregistered; for any other
    // bundle the setting is stored but not applied.
    if (m_bundle.pathExtension() != QLatin1String("app"))
        return;
    LoginItem item(m_bundle);
    const LoginItem::Status status = item.status();
    QString error;
    bool succeeded = true;
    if (enabled) {
        // Enabled and awaiting approval both count as already done, so registration is not asked
        // for again.
        if (status == LoginItem::Status::enabled || status == LoginItem::Status::requiresApproval)
            return;
        succeeded = item.registerItem(&error);
    } else {
        if (status == LoginItem::Status::notRegistered || status == LoginItem::Status::notFound)
            return;
        succeeded = item.unregisterItem(&error);
    }
    // A failure is only logged; the stored setting keeps the requested value.
    if (!succeeded)
        SystemLog::log(QStringLiteral("Failed to set launch-at-login: ") + error);
}

void AppSettings::storePositions()
{
    QJsonObject object;
    for (auto it = displayPositions.cbegin(); it != displayPositions.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    // Written on its own, with JSONEncoder, and only when this is called; no setter writes
    // positions.
    SettingsTable::displayPositions.write(m_defaults, JSONEncoder().encode(object));
}

void AppSettings::chooseManualFolder()
{
    OpenPanel::Request request;
    request.choosesFolders = true;
    request.prompt = QStringLiteral("Select");
    request.message = QStringLiteral("Choose the folder where screenshots are saved.");
    const auto folder = OpenPanel::run(request);
    // A cancelled panel or an empty path changes nothing.
    if (!folder || folder->isEmpty())
        return;
    QString error;
    const auto bookmark = Bookmark::create(*folder, &error);
    // Without a bookmark, neither the folder nor the mode changes.
    if (!bookmark) {
        SystemLog::log(QStringLiteral("Failed to create security-scoped bookmark: ") + error);
        return;
    }
    // The bookmark is assigned before the mode switches to manual, so listeners of
    // detectLocationModeChanged already find the new folder in place.
    setManualScreenshotFolderBookmark(*bookmark);
    setDetectLocationMode(ScreenshotLocationMode::manual);
}
