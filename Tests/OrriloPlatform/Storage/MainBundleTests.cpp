/*
 * Checks how MainBundle finds its information from an executable path. When the executable sits in
 * Contents/MacOS inside a ".app" folder, it reads Contents/Info.plist and reports the .app folder
 * as the bundle path. Anywhere else it reports the executable's own folder and falls back to the
 * information dictionary compiled into the build.
 */
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Storage/PropertyListSerialization.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

TEST(MainBundle, ReadsTheInformationOfTheBundleAroundTheExecutable)
{
    TestEnvironment environment;
    // An empty file is enough: only its place in the folder tree matters.
    const QString executable = writeFile(environment.path(QStringLiteral("Orrilo.app/Contents/MacOS/orrilo")), "");
    writeFile(environment.path(QStringLiteral("Orrilo.app/Contents/Info.plist")),
              PropertyListSerialization::write(
                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("app.orrilo.Dev")},
                              {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9.9")}}));
    const MainBundle bundle = MainBundle::forExecutable(executable);
    EXPECT_EQ(bundle.bundlePath(), environment.path(QStringLiteral("Orrilo.app")));
    EXPECT_EQ(bundle.pathExtension(), QStringLiteral("app"));
    EXPECT_EQ(bundle.bundleIdentifier(), QStringLiteral("app.orrilo.Dev"));
    EXPECT_EQ(bundle.object(QStringLiteral("CFBundleShortVersionString"))->toString(), QStringLiteral("9.9"));
    // A key absent from Info.plist reads as no value, not as an empty string.
    EXPECT_FALSE(bundle.object(QStringLiteral("CFBundleName")).has_value());
}

TEST(MainBundle, OutsideABundleOnlyTheBuildsOwnInformationIsThere)
{
    TestEnvironment environment;
    const QString executable = writeFile(environment.path(QStringLiteral("bin/orrilo")), "");
    const MainBundle bundle = MainBundle::forExecutable(executable);
    EXPECT_EQ(bundle.bundlePath(), environment.path(QStringLiteral("bin")));
    EXPECT_NE(bundle.pathExtension(), QStringLiteral("app"));
    EXPECT_EQ(bundle.infoDictionary(), MainBundle::compiledInInfoDictionary());
    EXPECT_FALSE(bundle.bundleIdentifier().isEmpty());
}
