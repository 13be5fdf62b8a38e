/*
 * Exercises AppSettings against a scratch UserDefaults suite and a second suite holding a former
 * product's settings. The tests check the values written on first start, their survival across
 * reloads, and how stored values of the wrong type or range are normalised. They also cover
 * copying of lacking keys, change signals, JSON storage of display positions, folder choice
 * through the open panel, and the login item. SettingsFixture's load() builds a new AppSettings
 * over the same two suites, so dropping one instance and loading again acts as a relaunch.
 * Assertions read the suites directly to see what was actually written, not only what the getters
 * return.
 */
#include "Models/AppSettings.h"
#include "OrriloPlatform/Storage/Bookmark.h"
#include "OrriloPlatform/Windows/OpenPanel.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Keys a first start must write. The manual folder bookmark is not among them: the first-start
// test expects that key to stay unwritten.
const QStringList storedKeys{
    QStringLiteral("settings.islandEnabled"),
    QStringLiteral("settings.islandDurationMode"),
    QStringLiteral("settings.islandDurationSeconds"),
    QStringLiteral("settings.maxHistory"),
    QStringLiteral("settings.islandSize"),
    QStringLiteral("settings.islandSide"),
    QStringLiteral("settings.pinnedKeepsVisible"),
    QStringLiteral("settings.detectLocationMode"),
    QStringLiteral("settings.launchAtLogin"),
};

// A bundle with an empty info dictionary; the login-item test shows that with it setLaunchAtLogin
// stores the switch but creates no autostart entry.
MainBundle plainBundle()
{
    return MainBundle(QStringLiteral("/opt/orrilo/bin"), QStringLiteral("/opt/orrilo/bin/orrilo"), {});
}

struct SettingsFixture
{
    TestEnvironment environment;
    // The suite the settings read and write; tests inspect it to see what was persisted.
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("settings.tests"));
    // The former product's suite. Settings copy from it only keys the current suite lacks, and the
    // migration test shows it is left unchanged.
    UserDefaults previous = *UserDefaults::suite(QStringLiteral("former.product"));

    // Every call constructs a new AppSettings over the same suites, so a later load reads what an
    // earlier one wrote; plainBundle is used when no bundle is passed.
    std::unique_ptr<AppSettings> load(std::optional<MainBundle> bundle = std::nullopt)
    {
        return std::make_unique<AppSettings>(defaults, previous, bundle.value_or(plainBundle()));
    }
};

} // namespace

TEST(AppSettings, FirstStartWritesTheDefaults)
{
    SettingsFixture fixture;
    auto settings = fixture.load();
    EXPECT_TRUE(settings->islandEnabled());
    EXPECT_EQ(settings->islandDurationMode(), IslandDurationMode::timed);
    EXPECT_EQ(settings->islandDurationSeconds(), 30.0);
    EXPECT_EQ(settings->maxHistory(), 10);
    EXPECT_EQ(settings->islandSize(), IslandSize::extraSmall);
    EXPECT_EQ(settings->islandSide(), IslandSide::right);
    EXPECT_TRUE(settings->pinnedKeepsVisible());
    EXPECT_EQ(settings->detectLocationMode(), ScreenshotLocationMode::automatic);
    EXPECT_FALSE(settings->launchAtLogin());
    EXPECT_TRUE(settings->displayPositions.isEmpty());

    // Reading the suite back proves the defaults were persisted, not just held in memory.
    const QVariantMap stored = fixture.defaults.dictionaryRepresentation();
    for (const QString& key : storedKeys)
        EXPECT_TRUE(stored.contains(key)) << key.toStdString();
    // The bookmark has no default; an absent bookmark is an absent key.
    EXPECT_FALSE(stored.contains(QStringLiteral("settings.manualScreenshotFolderBookmark")));
    // Enum settings are stored as strings, and automatic is spelled auto.
    EXPECT_EQ(stored.value(QStringLiteral("settings.detectLocationMode")).toString(), QStringLiteral("auto"));
    // Types are checked as well as values: maxHistory is stored as a 64-bit integer and the
    // duration as a double.
    EXPECT_EQ(stored.value(QStringLiteral("settings.maxHistory")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(stored.value(QStringLiteral("settings.islandDurationSeconds")).typeId(), QMetaType::Double);
    EXPECT_EQ(stored.value(QStringLiteral("settings.launchAtLogin")), QVariant(false));
}

TEST(AppSettings, ARelaunchRestoresWhatTheUserChanged)
{
    SettingsFixture fixture;
    {
        auto settings = fixture.load();
        settings->setIslandSize(IslandSize::large);
        settings->setMaxHistory(25);
        settings->setIslandDurationMode(IslandDurationMode::neverHide);
        settings->setIslandSide(IslandSide::left);
        settings->setIslandEnabled(false);
        // An integer 3 given to the seconds setter is read back after reload as the double 3.0.
        settings->setIslandDurationSeconds(3);
    }
    auto settings = fixture.load();
    EXPECT_EQ(settings->islandSize(), IslandSize::large);
    EXPECT_EQ(settings->maxHistory(), 25);
    EXPECT_EQ(settings->islandDurationMode(), IslandDurationMode::neverHide);
    EXPECT_EQ(settings->islandSide(), IslandSide::left);
    EXPECT_FALSE(settings->islandEnabled());
    EXPECT_EQ(settings->islandDurationSeconds(), 3.0);
}

TEST(AppSettings, StoredValuesOfTheWrongTypeOrRangeAreNormalised)
{
    // Each case puts one raw value into a fresh suite, loads, and checks what the suite holds
    // afterwards. The cases show that maxHistory is raised to at least 1, so 0 and -4 become 1. A
    // whole double 12.0 becomes the integer 12, while 12.5 or the string 25 fall back to the
    // default 10. Enum spellings are case-sensitive, so Medium, Left and Manual fall back to
    // extraSmall, right and auto, and an integer is not taken for an enum.
    const struct
    {
        const char* key;
        QVariant stored;
        // Compared both by value and by type id, so a double 12.0 would not pass for the integer
        // 12.
        QVariant written;
    } cases[] = {
        {"settings.maxHistory", qlonglong(0), qlonglong(1)},
        {"settings.maxHistory", qlonglong(-4), qlonglong(1)},
        {"settings.maxHistory", 12.0, qlonglong(12)},
        {"settings.maxHistory", 12.5, qlonglong(10)},
        {"settings.maxHistory", QStringLiteral("25"), qlonglong(10)},
        {"settings.islandSize", QStringLiteral("Medium"), QStringLiteral("extraSmall")},
        {"settings.islandSize", QStringLiteral("xLarge"), QStringLiteral("xLarge")},
        {"settings.islandSide", QStringLiteral("Left"), QStringLiteral("right")},
        {"settings.islandDurationMode", QStringLiteral("hideWhenInactive"), QStringLiteral("hideWhenInactive")},
        {"settings.islandDurationMode", qlonglong(1), QStringLiteral("timed")},
        {"settings.detectLocationMode", QStringLiteral("Manual"), QStringLiteral("auto")},
        {"settings.islandDurationSeconds", qlonglong(10), 10.0},
        {"settings.islandDurationSeconds", QStringLiteral("10"), 30.0},
        {"settings.islandEnabled", qlonglong(0), false},
        {"settings.islandEnabled", qlonglong(2), true},
        {"settings.islandEnabled", QStringLiteral("no"), true},
        {"settings.pinnedKeepsVisible", 0.0, false},
    };
    // More worked cases: the duration accepts the integer 10 as 10.0 but turns the string 10 into
    // the default 30.0. Booleans take numbers, 0 as false and 2 as true, but the string no falls
    // back to true.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.key << " = " << testCase.stored.toString().toStdString());
        SettingsFixture fixture;
        fixture.defaults.set(QLatin1String(testCase.key), testCase.stored);
        auto settings = fixture.load();
        // Checking the suite rather than the getter shows normalisation writes the corrected value
        // back.
        const auto written = fixture.defaults.object(QLatin1String(testCase.key));
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, testCase.written);
        EXPECT_EQ(written->typeId(), testCase.written.typeId());
    }
}

TEST(AppSettings, CopiesWhatTheFormerProductStoredAndTheCurrentDefaultsLack)
{
    SettingsFixture fixture;
    fixture.previous.setValues({{QStringLiteral("settings.islandSize"), QStringLiteral("medium")},
                                {QStringLiteral("settings.islandSide"), QStringLiteral("left")},
                                {QStringLiteral("settings.manualScreenshotFolderBookmark"), QByteArray("old bookmark")},
                                {QStringLiteral("unrelated.key"), true}});
    // islandSide already exists in the current suite, so the former product's left must not
    // replace it.
    fixture.defaults.set(QStringLiteral("settings.islandSide"), QStringLiteral("right"));
    auto settings = fixture.load();
    EXPECT_EQ(settings->islandSize(), IslandSize::medium);
    EXPECT_EQ(settings->islandSide(), IslandSide::right);
    EXPECT_EQ(settings->manualScreenshotFolderBookmark(), QByteArray("old bookmark"));
    // A key that is not a settings key is not copied.
    EXPECT_FALSE(fixture.defaults.object(QStringLiteral("unrelated.key")).has_value());
    // The former suite is only read: its islandSize is still medium.
    EXPECT_EQ(fixture.previous.stringForKey(QStringLiteral("settings.islandSize")), QStringLiteral("medium"));

    // An absent bookmark is an absent key, so the former one comes back at every start.
    settings->setManualScreenshotFolderBookmark(std::nullopt);
    // Clearing removes the key outright instead of storing empty data.
    EXPECT_FALSE(fixture.defaults.object(QStringLiteral("settings.manualScreenshotFolderBookmark")).has_value());
    settings = fixture.load();
    EXPECT_EQ(settings->manualScreenshotFolderBookmark(), QByteArray("old bookmark"));
}

TEST(AppSettings, EveryAssignmentAnnouncesTheNewValueFirstAndWritesAllKeys)
{
    SettingsFixture fixture;
    auto settings = fixture.load();
    QList<QString> seen;
    // The handlers append in firing order, so the list shows objectWillChange arriving before the
    // property signal.
    QObject::connect(settings.get(), &AppSettings::objectWillChange,
                     [&] { seen.append(QStringLiteral("will change")); });
    // Reading the getter inside the handler shows what is held when the signal fires. With 0, the
    // handler sees new 0 while the getter still returns 10.
    QObject::connect(settings.get(), &AppSettings::maxHistoryChanged, [&](qint64 newValue) {
        seen.append(QStringLiteral("new %1, held %2").arg(newValue).arg(settings->maxHistory()));
    });
    // Removing islandSize from the suite shows that a setter for another key writes all keys
    // again, restoring extraSmall.
    fixture.defaults.removeObject(QStringLiteral("settings.islandSize"));
    // Assigning the value already held, 10, still emits both signals and writes.
    settings->setMaxHistory(10);
    EXPECT_EQ(seen, (QList<QString>{QStringLiteral("will change"), QStringLiteral("new 10, held 10")}));
    EXPECT_EQ(fixture.defaults.stringForKey(QStringLiteral("settings.islandSize")), QStringLiteral("extraSmall"));

    seen.clear();
    // 0 is below the stored minimum. The getter later returns the unclamped 0, while the suite
    // receives the clamped 1.
    settings->setMaxHistory(0);
    EXPECT_EQ(seen.last(), QStringLiteral("new 0, held 10"));
    EXPECT_EQ(settings->maxHistory(), 0);
    EXPECT_EQ(fixture.defaults.integerForKey(QStringLiteral("settings.maxHistory")), 1);
}

TEST(AppSettings, DisplayPositionsAreStoredAsOneJsonValue)
{
    SettingsFixture fixture;
    {
        auto settings = fixture.load();
        // The map is edited directly, and storePositions then writes the whole map under one key.
        settings->displayPositions.insert(QStringLiteral("1234"), DisplayPosition{10.5, 20});
        settings->storePositions();
    }
    const auto data = fixture.defaults.dataForKey(QStringLiteral("settings.displayPositions"));
    ASSERT_TRUE(data.has_value());
    // No spaces means compact JSON.
    EXPECT_FALSE(data->contains(' '));
    // The entry for display 1234 is an object whose x is 10.5.
    EXPECT_EQ(QJsonDocument::fromJson(*data)
                  .object()
                  .value(QStringLiteral("1234"))
                  .toObject()
                  .value(QStringLiteral("x"))
                  .toDouble(),
              10.5);
    auto settings = fixture.load();
    EXPECT_EQ(settings->displayPositions.value(QStringLiteral("1234")), (DisplayPosition{10.5, 20}));

    // Three kinds of bad data: a top-level array, an entry with only x, and text that is not JSON.
    // Each loads as an empty map and is left in the suite byte for byte, unlike scalar settings,
    // which are rewritten on load.
    for (const QByteArray& bad : {QByteArray("[1]"), QByteArray("{\"1\":{\"x\":1}}"), QByteArray("not json")}) {
        SCOPED_TRACE(bad.toStdString());
        fixture.defaults.set(QStringLiteral("settings.displayPositions"), bad);
        settings = fixture.load();
        EXPECT_TRUE(settings->displayPositions.isEmpty());
        EXPECT_EQ(fixture.defaults.dataForKey(QStringLiteral("settings.displayPositions")), bad);
    }
}

TEST(AppSettings, ChoosingAManualFolderStoresItsBookmark)
{
    SettingsFixture fixture;
    auto settings = fixture.load();
    const QString folder = fixture.environment.path(QStringLiteral("Chosen"));
    QDir().mkpath(folder);

    OpenPanel::Request asked;
    // Replaces the open panel. Returning nullopt acts as cancel, which leaves the mode automatic
    // and stores no bookmark.
    OpenPanel::setChooserForTesting([&](const OpenPanel::Request& request) -> std::optional<QString> {
        asked = request;
        return std::nullopt;
    });
    settings->chooseManualFolder();
    EXPECT_TRUE(asked.choosesFolders);
    EXPECT_EQ(asked.prompt, QStringLiteral("Select"));
    EXPECT_EQ(asked.message, QStringLiteral("Choose the folder where screenshots are saved."));
    EXPECT_EQ(settings->detectLocationMode(), ScreenshotLocationMode::automatic);
    EXPECT_FALSE(settings->manualScreenshotFolderBookmark().has_value());

    // Returning a path acts as picking that folder, which switches the mode to manual and stores
    // its bookmark.
    OpenPanel::setChooserForTesting([&](const OpenPanel::Request&) { return std::optional<QString>(folder); });
    settings->chooseManualFolder();
    OpenPanel::setChooserForTesting({});
    EXPECT_EQ(settings->detectLocationMode(), ScreenshotLocationMode::manual);
    ASSERT_TRUE(settings->manualScreenshotFolderBookmark().has_value());
    // Resolving the stored bookmark gives back the chosen folder's path.
    EXPECT_EQ(Bookmark::resolve(*settings->manualScreenshotFolderBookmark(), nullptr)->path, folder);
    EXPECT_EQ(fixture.defaults.stringForKey(QStringLiteral("settings.detectLocationMode")), QStringLiteral("manual"));
    EXPECT_TRUE(fixture.defaults.dataForKey(QStringLiteral("settings.manualScreenshotFolderBookmark")).has_value());
}

TEST(AppSettings, LaunchAtLoginTouchesTheLoginItemOnlyForABundle)
{
    SettingsFixture fixture;
    const QString autostart = fixture.environment.configHome() + QStringLiteral("/autostart");
    {
        auto settings = fixture.load();
        settings->setLaunchAtLogin(true);
        EXPECT_EQ(fixture.defaults.object(QStringLiteral("settings.launchAtLogin")), QVariant(true));
        // With plainBundle the switch is stored, yet the autostart folder stays empty.
        EXPECT_TRUE(QDir(autostart).isEmpty());
    }

    // Builds an app bundle layout containing an owner-executable file for the bundle with an
    // identifier.
    const QString executable =
        writeFile(fixture.environment.path(QStringLiteral("Orrilo.app/Contents/MacOS/orrilo")), "");
    QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const MainBundle bundle(fixture.environment.path(QStringLiteral("Orrilo.app")), executable,
                            {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("app.orrilo.Orrilo")}});
    // The autostart entry is named after the bundle identifier.
    const QString entry = autostart + QStringLiteral("/app.orrilo.Orrilo.desktop");
    // The stored switch is applied at start.
    auto settings = fixture.load(bundle);
    // The true stored by the first instance is applied when the settings load with this bundle,
    // creating the entry without a setter call.
    EXPECT_TRUE(QFileInfo::exists(entry));
    settings->setLaunchAtLogin(false);
    EXPECT_FALSE(QFileInfo::exists(entry));
}
