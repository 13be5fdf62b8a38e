/*
 * Tests screenshot detection. ScreenshotFileClassifier judges a file by its name, its
 * screen-capture extended attribute, a PNG Software text chunk and its folder.
 * ScreenshotFileReadinessState counts stable size readings. ScreenshotLocationResolver chooses the
 * folder to watch from the harness variable, a manual bookmark, the screen-capture location
 * preference and the desktop's own save folder. Each test makes its files under a TestEnvironment
 * and passes them straight to the static calls. The resolver tests change preferences and settings
 * step by step, so later expectations depend on what earlier steps left set.
 */
#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "OrriloPlatform/Desktop/ScreenshotSaveLocation.h"
#include "OrriloPlatform/Desktop/ScreenshotToolFileNames.h"
#include "OrriloPlatform/Files/ScreenCaptureMetadata.h"
#include "OrriloPlatform/Storage/Bookmark.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "Services/ScreenshotFileClassifier.h"
#include "Services/ScreenshotFileReadinessState.h"
#include "Services/ScreenshotLocationResolver.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// With an empty second argument only the name can decide. A name that does not match yields
// undecided, never notScreenshot. Per the rows, the word "Screenshot" or "screen shot" in any
// case, followed by a space and a date, matches. A double extension, a trailing " copy" or an
// underscore after the word does not.
TEST(ScreenshotFileClassifier, RecognisesScreenshotNamesWithoutMetadata)
{
    TestEnvironment environment;
    const struct
    {
        const char* name;
        ScreenshotFileClassifier::Verdict verdict;
    } cases[] = {
        {"Screenshot 2024-05-01 at 10.15.30.png", ScreenshotFileClassifier::Verdict::screenshot},
        {"screen shot 2024-05-01.png", ScreenshotFileClassifier::Verdict::screenshot},
        {"SCREENSHOT 2024-05-01 at noon.jpeg", ScreenshotFileClassifier::Verdict::screenshot},
        {"Screenshot 2024-05-01.tar.png", ScreenshotFileClassifier::Verdict::undecided},
        {"Screenshot 2024-05-01 copy.png", ScreenshotFileClassifier::Verdict::undecided},
        {"Screenshot_2024-05-01.png", ScreenshotFileClassifier::Verdict::undecided},
        {"holiday.png", ScreenshotFileClassifier::Verdict::undecided},
        {"Screenshot \xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4-05-01.png", ScreenshotFileClassifier::Verdict::screenshot},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The content "x" is not an image, so nothing read from the file can settle the verdict.
        const QString path = writeFile(environment.path(QString::fromUtf8(testCase.name)), "x");
        EXPECT_EQ(ScreenshotFileClassifier::classify(path, QString()), testCase.verdict);
    }
}

TEST(ScreenshotFileClassifier, TheScreenCaptureMarkOverridesTheName)
{
    // User attributes need a file system that has them; the build tree's usually does.
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/xattr-XXXXXX"));
    const QString marked = writeFile(folder.filePath(QStringLiteral("holiday.png")), "x");
    const QString unmarked = writeFile(folder.filePath(QStringLiteral("Screenshot 2024-05-01.png")), "x");
    // False means the file system lacks user extended attributes, so the test skips rather than
    // fails.
    if (!ScreenCaptureMetadata::setScreenCapture(marked, true))
        GTEST_SKIP() << "no user extended attributes here";
    // An explicit false mark turns a name that alone would count as a screenshot into
    // notScreenshot, so the mark decides both ways.
    ScreenCaptureMetadata::setScreenCapture(unmarked, false);
    EXPECT_EQ(ScreenshotFileClassifier::classify(marked, QString()), ScreenshotFileClassifier::Verdict::screenshot);
    EXPECT_EQ(ScreenshotFileClassifier::classify(unmarked, QString()),
              ScreenshotFileClassifier::Verdict::notScreenshot);
}

namespace {

// Encodes a small PNG in memory; QImage::setText entries are written as PNG text chunks, which is
// how the rows get a Software value.
QByteArray pngWithText(const QList<QPair<QString, QString>>& texts)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const auto& [key, value] : texts)
        image.setText(key, value);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// gnome-screenshot's German names, as its catalog gives them.
QString german(const char* domain, const char* message)
{
    // Only this one gnome-screenshot message is translated; anything else comes back unchanged, as
    // a catalog with no entry would return it.
    if (QByteArray(domain) == "gnome-screenshot" && QByteArray(message) == "Screenshot from %s.%s")
        return QStringLiteral("Bildschirmfoto vom %s.%s");
    return QString::fromUtf8(message);
}

} // namespace

TEST(ScreenshotFileClassifier, RecognisesWhatTheDesktopsScreenshotToolsWrite)
{
    TestEnvironment environment;
    const QString pictures = environment.home() + QStringLiteral("/Pictures");
    // Folders under pictures that hold nothing but screenshots; the rows show that only their
    // direct children count.
    const QStringList screenshotsOnly = ScreenshotSaveLocation::dedicatedFolders(pictures, nullptr);
    // Built with the German translator, so the translated gnome-screenshot pattern is recognised
    // next to the English ones.
    const ScreenshotToolFileNames names(german);
    const QByteArray plain = pngWithText({});
    const QByteArray byGnomeScreenshot =
        pngWithText({{QStringLiteral("Software"), QStringLiteral("gnome-screenshot")}});
    const QByteArray byGimp = pngWithText({{QStringLiteral("Software"), QStringLiteral("GIMP 2.10")}});
    using Verdict = ScreenshotFileClassifier::Verdict;
    // Per the rows, gnome-screenshot names may carry a " - 2" suffix, but a date without a time is
    // not enough. The Software chunk counts only with a .png extension in any case: the same PNG
    // bytes named .jpg stay undecided. Screenshots folders count only directly under Pictures;
    // Elsewhere/Screenshots and a subfolder stay undecided.
    const struct
    {
        const char* path;
        QByteArray contents;
        Verdict verdict;
    } cases[] = {
        // Each tool's own name, in a folder that holds photos too.
        {"Pictures/Screenshot from 2026-12-15 04-36-39.png", plain, Verdict::screenshot},
        {"Pictures/Screenshot from 2026-12-15 04-36-39 - 2.png", plain, Verdict::screenshot},
        {"Pictures/Bildschirmfoto vom 2026-12-15 04-36-39.png", plain, Verdict::screenshot},
        {"Pictures/Screenshot_20261215_043639.png", plain, Verdict::screenshot},
        {"Pictures/Screenshot_2026-12-15_04-36-39.jpg", plain, Verdict::screenshot},
        {"Pictures/2026-12-15_04-36.png", plain, Verdict::screenshot},
        {"Pictures/2026-12-15-043639_1024x768_scrot.png", plain, Verdict::screenshot},
        // Another name, but the PNG says a screenshot tool wrote it.
        {"Pictures/renamed.png", byGnomeScreenshot, Verdict::screenshot},
        {"Pictures/renamed.PNG", byGnomeScreenshot, Verdict::screenshot},
        // Near misses, photos, and images other programs wrote.
        {"Pictures/Screenshot from notes.png", plain, Verdict::undecided},
        {"Pictures/Screenshot from 2026-12-15.png", plain, Verdict::undecided},
        {"Pictures/IMG_20261215_043639.jpg", plain, Verdict::undecided},
        {"Pictures/holiday.png", byGimp, Verdict::undecided},
        {"Pictures/holiday.jpg", byGnomeScreenshot, Verdict::undecided},
        // Every image in a folder kept for screenshots alone.
        {"Pictures/Screenshots/holiday.png", byGimp, Verdict::screenshot},
        {"Pictures/Screenshots/Sub/holiday.png", plain, Verdict::undecided},
        {"Elsewhere/Screenshots/holiday.png", plain, Verdict::undecided},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        const QString path =
            writeFile(environment.home() + QLatin1Char('/') + QString::fromUtf8(testCase.path), testCase.contents);
        // This overload takes the ready-made name patterns and the dedicated folder list instead
        // of deriving them.
        EXPECT_EQ(ScreenshotFileClassifier::classify(path, names, screenshotsOnly), testCase.verdict);
    }
    // The Pictures folder handed in, and the user's language.
    QDir().mkpath(pictures);
    // Given just the Pictures path, classify derives the dedicated folders itself, so a plain
    // photo counts by its Screenshots folder alone.
    EXPECT_EQ(ScreenshotFileClassifier::classify(writeFile(pictures + QStringLiteral("/Screenshots/photo.png"), plain),
                                                 pictures),
              Verdict::screenshot);
    EXPECT_EQ(ScreenshotFileClassifier::classify(writeFile(pictures + QStringLiteral("/photo.png"), plain), pictures),
              Verdict::undecided);
}

// observing folds one size reading into the previous state. Per the rows, a first non-zero size
// sets the count to 1, and the same non-zero size again adds one. A different size restarts the
// count at 1, and zero or a negative size sets it to 0. The state is ready once the count is 2, so
// {10, 20, 20} ends ready and {10, 10, 0} does not.
TEST(ScreenshotFileReadinessState, ReadyAfterTwoEqualNonZeroReadings)
{
    using State = ScreenshotFileReadinessState;
    const struct
    {
        QList<qint64> sizes;
        int count;
        bool ready;
    } cases[] = {
        {{10}, 1, false},      {{10, 10}, 2, true},     {{10, 20}, 1, false}, {{10, 20, 20}, 2, true},
        {{0, 0, 0}, 0, false}, {{10, 10, 0}, 0, false}, {{-1}, 0, false},
    };
    for (const auto& testCase : cases) {
        // Starts empty, so the first call has no earlier reading to compare with.
        std::optional<State> state;
        for (qint64 size : testCase.sizes)
            state = State::observing(state, size);
        // Every row has at least one size, so state is always set by the time it is dereferenced.
        EXPECT_EQ(state->stableObservationCount, testCase.count);
        EXPECT_EQ(state->isReady(), testCase.ready);
    }
}

TEST(ScreenshotLocationResolver, PicksTheFirstFolderThatApplies)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("resolver.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const OrriloReleaseTestConfiguration noHarness({});
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures/Shots"));
    // The predicate always returns false. For an unrecognised desktop the resolver then answers
    // with the Pictures folder, as the first expectation shows.
    ScreenshotSaveLocation desktopLocation({DesktopEnvironment::other, nullptr, [](const QString&) { return false; }});
    // Where the desktop's screenshot tool saves: here the Pictures folder.
    const QString desktop = environment.home() + QStringLiteral("/Pictures");

    // No harness variable, no location preference and automatic mode, so the desktop's folder is
    // used.
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, desktopLocation), desktop);

    const OrriloReleaseTestConfiguration harness(
        {{QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), QStringLiteral("/not/checked")}});
    // ORRILO_TEST_SCREENSHOT_DIR is returned as given, without checking that the folder exists.
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, harness, desktopLocation),
              QStringLiteral("/not/checked"));

    const struct
    {
        QVariant location;
        QString expected;
    } locations[] = {
        {QStringLiteral("~/Pictures/Shots"), environment.home() + QStringLiteral("/Pictures/Shots")},
        {QStringLiteral("~/Pictures/Missing"), desktop},
        {QString(), desktop},
        {qlonglong(3), desktop},
    };
    // A preference beginning with ~ is expanded against the home folder and used when that folder
    // exists. A missing folder, an empty string or a non-string value falls through to the desktop
    // folder.
    for (const auto& testCase : locations) {
        SCOPED_TRACE(testCase.location.toString().toStdString());
        // The preference is global and persists; the qlonglong left by the last row stays set
        // until it is overwritten before the bookmark steps.
        ScreenCapturePreferences::setValue(QStringLiteral("location"), testCase.location);
        EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, desktopLocation), testCase.expected);
    }

    // A manual folder wins over the system location, also when its bookmark is stale; a broken
    // bookmark falls through.
    ScreenCapturePreferences::setValue(QStringLiteral("location"), QStringLiteral("~/Pictures/Shots"));
    const QString chosen = environment.path(QStringLiteral("Chosen"));
    QDir().mkpath(chosen);
    // Storing a bookmark does not switch modes, so the preference folder still wins on the next
    // line.
    settings.setManualScreenshotFolderBookmark(*Bookmark::create(chosen, nullptr));
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, desktopLocation),
              environment.home() + QStringLiteral("/Pictures/Shots"));
    settings.setDetectLocationMode(ScreenshotLocationMode::manual);
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, desktopLocation), chosen);
    QDir().rename(chosen, chosen + QStringLiteral(" old"));
    QDir().mkpath(chosen);
    // The bookmark was made for the folder now renamed to "Chosen old". The expected answer is the
    // original path, now a new empty folder, not the moved one.
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, desktopLocation), chosen);
    // A bookmark that cannot be resolved falls back to the preference folder even in manual mode.
    settings.setManualScreenshotFolderBookmark(QByteArray("garbage"));
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, desktopLocation),
              environment.home() + QStringLiteral("/Pictures/Shots"));
}

TEST(ScreenshotLocationResolver, EndsWithTheFolderTheDesktopsScreenshotToolSavesInto)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("resolver.desktop.tests"));
    AppSettings settings(defaults, std::nullopt, MainBundle(QStringLiteral("/opt/o"), QStringLiteral("/opt/o/o"), {}));
    const OrriloReleaseTestConfiguration noHarness({});
    ScreenshotSaveLocation gnome({DesktopEnvironment::gnome, nullptr, [](const QString&) { return false; }});
    // GNOME Shell makes its Screenshots folder with the first screenshot, inside Pictures.
    QDir().mkpath(environment.home() + QStringLiteral("/Pictures"));
    // Only Pictures was created above; the resolver still returns this Screenshots folder, which
    // does not exist yet.
    const QString shellFolder = environment.home() + QStringLiteral("/Pictures/Screenshots");
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, gnome), shellFolder);

    // The configured location and the test folder still come first.
    const QString configured = environment.path(QStringLiteral("Configured"));
    QDir().mkpath(configured);
    ScreenCapturePreferences::setValue(QStringLiteral("location"), configured);
    // An existing absolute location preference wins over the GNOME folder.
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, gnome), configured);
    const OrriloReleaseTestConfiguration harness(
        {{QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), environment.path(QStringLiteral("Harness"))}});
    // The harness folder wins over that preference.
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, harness, gnome),
              environment.path(QStringLiteral("Harness")));
    // With the preference gone, resolution falls back to the GNOME Screenshots folder.
    ScreenCapturePreferences::removeValue(QStringLiteral("location"));
    EXPECT_EQ(ScreenshotLocationResolver::resolveFolder(settings, noHarness, gnome), shellFolder);
}
