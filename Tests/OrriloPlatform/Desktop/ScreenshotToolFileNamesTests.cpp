/*
 * Checks that ScreenshotToolFileNames recognises the names screenshot tools give their files, in
 * English and through a translation lookup. Each instance is built from a lookup that takes a
 * catalog domain and an English message. A null lookup leaves every message in English. german and
 * reordered answer a few messages with fixed texts, and ToolTranslations::system() reads the
 * catalogs installed on the machine. The first test runs one table of names through an English and
 * a German instance, then through a translation that moves its placeholders. The second switches
 * the process to German and restores the locale before it matches anything.
 */
#include "OrriloPlatform/Desktop/ScreenshotToolFileNames.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <clocale>

namespace {

// The tools' German texts, as their catalogs give them.
QString german(const char* domain, const char* message)
{
    // Domain and message are compared as bytes. Only the six pairs below are translated.
    const QByteArray text(message);
    const QByteArray tool(domain);
    if (tool == "gnome-screenshot" && text == "Screenshot from %s.%s")
        return QStringLiteral("Bildschirmfoto vom %s.%s");
    if (tool == "gnome-screenshot" && text == "Screenshot from %s - %d.%s")
        return QStringLiteral("Bildschirmfoto vom %s - %d.%s");
    if (tool == "gnome-shell" && text == "Screenshot from %s")
        return QStringLiteral("Bildschirmfoto vom %s");
    if (tool == "mate-utils" && text == "Screenshot at %s.png")
        return QStringLiteral("Bildschirmfoto vom %s.png");
    if (tool == "mate-utils" && text == "Screenshot at %s - %d.png")
        return QStringLiteral("Bildschirmfoto vom %s - %d.png");
    if (tool == "xfce4-screenshooter" && text == "Screenshot")
        return QStringLiteral("Bildschirmfoto");
    // Any other domain or message comes back as its English text, like a catalog with no entry for
    // it.
    return QString::fromUtf8(text);
}

// A translation that moves the time stamp and numbers its placeholders.
QString reordered(const char* domain, const char* message)
{
    // Only the plain name of this domain is reordered. %1$s still takes the time stamp and %2$s
    // the extension, so the stamp now leads the name.
    if (QByteArray(domain) == "gnome-screenshot" && QByteArray(message) == "Screenshot from %s.%s")
        return QStringLiteral("%1$s (capture).%2$s");
    return QString::fromUtf8(message);
}

} // namespace

TEST(ScreenshotToolFileNames, KnowsEachToolsNamesAndNoNearMiss)
{
    // With no lookup only English and language-free names should match. The German instance is
    // expected to know both forms, as the rows with two trues show.
    const ScreenshotToolFileNames english(nullptr);
    const ScreenshotToolFileNames inGerman(german);
    const struct
    {
        const char* name;
        bool english;
        bool german;
    } cases[] = {
        // gnome-screenshot and GNOME Shell, with the names they give when one is taken.
        {"Screenshot from 2026-12-15 04-36-39", true, true},
        {"Screenshot from 2026-12-15 04-36-39 - 2", true, true},
        {"Screenshot from 2026-12-15 04-36-39-1", true, true},
        {"Bildschirmfoto vom 2026-12-15 04-36-39", false, true},
        {"Bildschirmfoto vom 2026-12-15 04-36-39 - 3", false, true},
        // mate-screenshot's save dialog.
        {"Screenshot at 2026-12-15 04-36-39", true, true},
        {"Screenshot at 2026-12-15 04-36-39 - 2", true, true},
        {"Screenshot at 2026-12-15", false, false},
        {"Screenshot at the beach", false, false},
        // Spectacle, xfce4-screenshooter, Flameshot, scrot.
        {"Screenshot_20261215_043639", true, true},
        {"Screenshot_20261215_043639-1", true, true},
        {"Screenshot_2026-12-15_04-36-39", true, true},
        {"Screenshot_2026-12-15_04-36-39-2", true, true},
        {"Bildschirmfoto_2026-12-15_04-36-39", false, true},
        {"2026-12-15_04-36", true, true},
        {"2026-12-15_04-36_1", true, true},
        {"2026-12-15-043639_1024x768_scrot", true, true},
        {"2026-12-15-043639_1024x768_scrot_000", true, true},
        // Near misses and photos.
        {"Screenshot from notes", false, false},
        {"Screenshot from 2026-12-15", false, false},
        {"Screenshot from 2026-12-15 04-36-39 copy", false, false},
        {"My Screenshot from 2026-12-15 04-36-39", false, false},
        {"Screenshot_2026-12-15", false, false},
        {"Screenshot_20261215", false, false},
        {"2026-12-15 04-36", false, false},
        {"2026-12-15_04-36-39_scrot", false, false},
        {"IMG_20261215_043639", false, false},
        {"holiday", false, false},
        {"Bildschirmfoto vom Urlaub", false, false},
    };
    // Every row is checked against both instances. The trace names the row that failed.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(english.matches(QString::fromUtf8(testCase.name)), testCase.english);
        EXPECT_EQ(inGerman.matches(QString::fromUtf8(testCase.name)), testCase.german);
    }
    // A translation may put the time stamp anywhere and number its placeholders.
    const ScreenshotToolFileNames moved(reordered);
    // The moved pattern matches with the stamp first, and the English pattern still matches beside
    // the translation.
    EXPECT_TRUE(moved.matches(QStringLiteral("2026-12-15 04-36-39 (capture)")));
    EXPECT_TRUE(moved.matches(QStringLiteral("Screenshot from 2026-12-15 04-36-39")));
}

TEST(ScreenshotToolFileNames, ReadsTheToolsInstalledTranslationsInTheUsersLanguage)
{
    // This test reads real catalogs. If a German .mo file is missing it stops here, so the failure
    // is not mistaken for wrong names.
    for (const char* catalog : {"gnome-screenshot", "gnome-shell", "xfce4-screenshooter"}) {
        const QString path =
            QStringLiteral("/usr/share/locale/de/LC_MESSAGES/") + QLatin1String(catalog) + QStringLiteral(".mo");
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString() << " (scripts/install-deps --tests installs it)";
    }
    TestEnvironment environment;
    environment.set("LANGUAGE", QStringLiteral("de"));
    // gettext ignores LANGUAGE in the plain C locale; C.UTF-8 is always there.
    const std::string previous = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_NE(std::setlocale(LC_MESSAGES, "C.UTF-8"), nullptr);
    // The matches below run after the locale is restored. The names must therefore be read from
    // the catalogs while this instance is built.
    const ScreenshotToolFileNames names(ToolTranslations::system());
    const QString shellFolder = ToolTranslations::translate("gnome-shell", "Screenshots");
    std::setlocale(LC_MESSAGES, previous.c_str());

    EXPECT_TRUE(names.matches(QStringLiteral("Bildschirmfoto vom 2026-12-15 04-36-39")));
    EXPECT_TRUE(names.matches(QStringLiteral("Bildschirmfoto_2026-12-15_04-36-39")));
    EXPECT_TRUE(names.matches(QStringLiteral("Screenshot from 2026-12-15 04-36-39")));
    EXPECT_FALSE(names.matches(QStringLiteral("Bildschirmfoto vom Urlaub")));
    // The same lookup also translates the folder name that the shell domain uses.
    EXPECT_EQ(shellFolder, QStringLiteral("Bildschirmfotos"));
}
