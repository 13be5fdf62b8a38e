/*
 * Checks how the app names itself, reports its version, spells its fixed identifiers and picks its
 * screen. The name and version checks build a bundle here in which only the info dictionary
 * varies.
 */
#include "OrriloPlatform/Desktop/Screens.h"
#include "Utilities/AppDisplayName.h"
#include "Utilities/AppVersion.h"
#include "Utilities/LegacyIdentifiers.h"
#include "Utilities/ProductIdentifiers.h"
#include "Utilities/ScreenUtilities.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The bundle and executable paths are fixed, so the cases differ only in `info`.
MainBundle bundleWith(const QVariantMap& info)
{
    return MainBundle(QStringLiteral("/b/Orrilo.app"), QStringLiteral("/b/Orrilo.app/Contents/MacOS/orrilo"), info);
}

} // namespace

TEST(AppDisplayName, PrefersTheOverrideThenTheBundleNames)
{
    const QVariantMap full{{QStringLiteral("CFBundleDisplayName"), QStringLiteral(" Orrilo Display ")},
                           {QStringLiteral("CFBundleName"), QStringLiteral("Bundle")}};
    const QVariantMap nameOnly{{QStringLiteral("CFBundleName"), QStringLiteral("\tBundle Name\n")}};
    const QVariantMap wrongTypes{{QStringLiteral("CFBundleDisplayName"), qlonglong(3)},
                                 {QStringLiteral("CFBundleName"), QStringLiteral("  ")}};
    // A trimmed override comes first. A blank override falls through to the trimmed display name,
    // and then to the trimmed bundle name. A non-string display name together with a blank bundle
    // name ends at "Orrilo".
    const struct
    {
        QString environment;
        QVariantMap info;
        QString expected;
    } cases[] = {
        {QStringLiteral("  Custom \n"), full, QStringLiteral("Custom")},
        {QStringLiteral("  "), full, QStringLiteral("Orrilo Display")},
        {QString(), nameOnly, QStringLiteral("Bundle Name")},
        {QString(), wrongTypes, QStringLiteral("Orrilo")},
        {QString(), {}, QStringLiteral("Orrilo")},
    };
    for (const auto& testCase : cases) {
        // Names a failing case by its expected text.
        SCOPED_TRACE(testCase.expected.toStdString());
        EXPECT_EQ(AppDisplayName::current(testCase.environment, bundleWith(testCase.info)), testCase.expected);
    }
}

TEST(AppVersion, IsTheShortVersionAsStoredElseTheFallback)
{
    // The short version comes back untrimmed, and an empty string is kept rather than replaced.
    // Only a missing or non-string value gives "0.1.0".
    EXPECT_EQ(
        AppVersion::current(bundleWith({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral(" 2.1 ")}})),
        QStringLiteral(" 2.1 "));
    EXPECT_EQ(AppVersion::current(bundleWith({{QStringLiteral("CFBundleShortVersionString"), QString()}})), QString());
    EXPECT_EQ(AppVersion::current(bundleWith({{QStringLiteral("CFBundleShortVersionString"), qlonglong(2)}})),
              QStringLiteral("0.1.0"));
    EXPECT_EQ(AppVersion::current(bundleWith({})), QStringLiteral("0.1.0"));
}

TEST(ProductIdentifiers, NameTheFormerAndCurrentProduct)
{
    EXPECT_EQ(LegacyIdentifiers::previousAppSupportFolderName(), QStringLiteral("Velmora"));
    EXPECT_EQ(LegacyIdentifiers::previousDefaultsSuiteName(), QStringLiteral("app.velmora.Velmora"));
    EXPECT_EQ(ProductIdentifiers::releaseBundleIdentifier(), QStringLiteral("app.orrilo.Orrilo"));
    EXPECT_EQ(ProductIdentifiers::releaseKeychainService(), QStringLiteral("app.orrilo.credentials"));
    EXPECT_EQ(ProductIdentifiers::editorLogQueueLabel(), QStringLiteral("app.orrilo.editor.logger"));
}

TEST(ScreenUtilities, TheActiveScreenIsTheOneUnderThePointer)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // This check takes the pointer to be over the primary screen.
    EXPECT_EQ(ScreenUtilities::activeScreen(), primary);
    EXPECT_EQ(ScreenUtilities::displayID(primary), Screens::displayID(primary));
    // A null screen gets no display identifier rather than a default one.
    EXPECT_FALSE(ScreenUtilities::displayID(nullptr).has_value());
}
