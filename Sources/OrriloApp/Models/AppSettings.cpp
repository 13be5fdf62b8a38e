#include "Models/AppSettings.h"

#include "Bookmark.h"
#include "JSONEncoder.h"
#include "LoginItem.h"
#include "OpenPanel.h"
#include "SystemLog.h"
#include "Utilities/AppDefaults.h"
#include "Utilities/LegacyIdentifiers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QString key(const char* property) { return AppSettings::keyPrefix() + QLatin1String(property); }

std::optional<bool> storedBool(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::LongLong:
    case QMetaType::Double:
        // A stored 0 or 1 counts as a Boolean.
        if (value->toDouble() == 0.0 || value->toDouble() == 1.0)
            return value->toDouble() == 1.0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<double> storedExactDouble(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::Double)
        return value->toDouble();
    if (value->typeId() == QMetaType::LongLong) {
        const qint64 integer = value->toLongLong();
        const double converted = double(integer);
        if (converted >= -9223372036854775808.0 && converted < 9223372036854775808.0 && qint64(converted) == integer)
            return converted;
    }
    return std::nullopt;
}

std::optional<qint64> storedExactInteger(const UserDefaults& defaults, const QString& key)
{
    const auto value = defaults.object(key);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::LongLong)
        return value->toLongLong();
    if (value->typeId() == QMetaType::Double) {
        const double d = value->toDouble();
        if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
    }
    return std::nullopt;
}

template <typename E>
E storedEnum(const UserDefaults& defaults, const QString& key, E fallback)
{
    const QString text = defaults.stringForKey(key).value_or(toRawValue(fallback));
    return fromRawValue<E>(text).value_or(fallback);
}

} // namespace

AppSettings& AppSettings::shared()
{
    static auto* settings =
        new AppSettings(AppDefaults::current(), UserDefaults::suite(LegacyIdentifiers::previousDefaultsSuiteName()),
                        MainBundle::main());
    return *settings;
}

AppSettings::AppSettings(UserDefaults defaults, std::optional<UserDefaults> previousDefaults, MainBundle bundle,
                         QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_previousDefaults(std::move(previousDefaults)),
      m_bundle(std::move(bundle))
{
    migrateLegacyDefaultsIfNeeded();
    load();
}

template <typename T, typename Signal>
void AppSettings::assign(T& field, const T& value, Signal signal)
{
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
    storeLaunchAtLogin();
}

void AppSettings::migrateLegacyDefaultsIfNeeded()
{
    if (!m_previousDefaults)
        return;
    const QVariantMap previous = m_previousDefaults->dictionaryRepresentation();
    QVariantMap copied;
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        if (it.key().startsWith(keyPrefix()) && !m_defaults.object(it.key()))
            copied.insert(it.key(), it.value());
    }
    if (!copied.isEmpty())
        m_defaults.setValues(copied);
}

void AppSettings::load()
{
    // Everything is read before the first assignment: each assignment writes all settings back.
    const bool islandEnabled = storedBool(m_defaults, key("islandEnabled")).value_or(true);
    const auto durationMode = storedEnum(m_defaults, key("islandDurationMode"), IslandDurationMode::timed);
    const double durationSeconds =
        storedExactDouble(m_defaults, key("islandDurationSeconds")).value_or(defaultIslandDurationSeconds);
    const qint64 maxHistory =
        std::max<qint64>(storedExactInteger(m_defaults, key("maxHistory")).value_or(defaultMaxHistory), 1);
    const auto size = storedEnum(m_defaults, key("islandSize"), IslandSize::extraSmall);
    const auto side = storedEnum(m_defaults, key("islandSide"), IslandSide::right);
    const bool pinnedKeepsVisible = storedBool(m_defaults, key("pinnedKeepsVisible")).value_or(true);
    const auto locationMode = storedEnum(m_defaults, key("detectLocationMode"), ScreenshotLocationMode::automatic);
    const auto bookmark = m_defaults.dataForKey(key("manualScreenshotFolderBookmark"));
    const bool launchAtLogin = storedBool(m_defaults, key("launchAtLogin")).value_or(false);

    QMap<QString, DisplayPosition> positions;
    if (const auto data = m_defaults.dataForKey(key("displayPositions"))) {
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

    setIslandEnabled(islandEnabled);
    setIslandDurationMode(durationMode);
    setIslandDurationSeconds(durationSeconds);
    setMaxHistory(maxHistory);
    setIslandSize(size);
    setIslandSide(side);
    setPinnedKeepsVisible(pinnedKeepsVisible);
    setDetectLocationMode(locationMode);
    setManualScreenshotFolderBookmark(bookmark);
    setLaunchAtLogin(launchAtLogin);
    displayPositions = positions;
    applyLaunchAtLogin(m_launchAtLogin);
}

void AppSettings::store()
{
    QVariantMap values{
        {key("islandEnabled"), m_islandEnabled},
        {key("islandDurationMode"), toRawValue(m_islandDurationMode)},
        {key("islandDurationSeconds"), m_islandDurationSeconds},
        {key("maxHistory"), std::max<qint64>(m_maxHistory, 1)},
        {key("islandSize"), toRawValue(m_islandSize)},
        {key("islandSide"), toRawValue(m_islandSide)},
        {key("pinnedKeepsVisible"), m_pinnedKeepsVisible},
        {key("detectLocationMode"), toRawValue(m_detectLocationMode)},
    };
    QStringList removed;
    if (m_manualScreenshotFolderBookmark)
        values.insert(key("manualScreenshotFolderBookmark"), *m_manualScreenshotFolderBookmark);
    else
        removed.append(key("manualScreenshotFolderBookmark"));
    m_defaults.setValues(values, removed);
}

void AppSettings::storeLaunchAtLogin()
{
    m_defaults.set(key("launchAtLogin"), m_launchAtLogin);
    applyLaunchAtLogin(m_launchAtLogin);
}

void AppSettings::applyLaunchAtLogin(bool enabled)
{
    if (m_bundle.pathExtension() != QLatin1String("app"))
        return;
    LoginItem item(m_bundle);
    const LoginItem::Status status = item.status();
    QString error;
    bool succeeded = true;
    if (enabled) {
        if (status == LoginItem::Status::enabled || status == LoginItem::Status::requiresApproval)
            return;
        succeeded = item.registerItem(&error);
    } else {
        if (status == LoginItem::Status::notRegistered || status == LoginItem::Status::notFound)
            return;
        succeeded = item.unregisterItem(&error);
    }
    if (!succeeded)
        SystemLog::log(QStringLiteral("Failed to set launch-at-login: ") + error);
}

void AppSettings::storePositions()
{
    QJsonObject object;
    for (auto it = displayPositions.cbegin(); it != displayPositions.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    m_defaults.set(key("displayPositions"), JSONEncoder().encode(object));
}

void AppSettings::chooseManualFolder()
{
    OpenPanel::Request request;
    request.choosesFolders = true;
    request.prompt = QStringLiteral("Select");
    request.message = QStringLiteral("Choose the folder where screenshots are saved.");
    const auto folder = OpenPanel::run(request);
    if (!folder || folder->isEmpty())
        return;
    QString error;
    const auto bookmark = Bookmark::create(*folder, &error);
    if (!bookmark) {
        SystemLog::log(QStringLiteral("Failed to create security-scoped bookmark: ") + error);
        return;
    }
    setManualScreenshotFolderBookmark(*bookmark);
    setDetectLocationMode(ScreenshotLocationMode::manual);
}
