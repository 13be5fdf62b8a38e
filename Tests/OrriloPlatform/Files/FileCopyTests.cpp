/*
 * Checks the tree helpers against a small bundle built on disk. A copy must keep file contents,
 * the owner-execute mode and a relative symbolic link as a link. A replace must swap a staged tree
 * into the installed path and leave nothing else beside it.
 */
#include "OrriloPlatform/Files/FileCopy.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Builds root/Orrilo.app with an owner-only executable script, a plist whose whole content is the
// version bytes, and a Contents/Current link. The version lets a test tell which tree sits at a
// path: Info.plist reads "v2" once the v2 tree has replaced v1.
QString makeBundle(const QString& root, const QByteArray& version)
{
    const QString bundle = root + QStringLiteral("/Orrilo.app");
    writeFile(bundle + QStringLiteral("/Contents/MacOS/orrilo"), "#!/bin/sh\n" + version);
    QFile::setPermissions(bundle + QStringLiteral("/Contents/MacOS/orrilo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), version);
    // The link text is relative, so it resolves to the copy's own executable only if the copy
    // keeps it as a link with that same text.
    QFile::link(QStringLiteral("MacOS/orrilo"), bundle + QStringLiteral("/Contents/Current"));
    return bundle;
}

} // namespace

TEST(FileCopy, CopiesATreeKeepingLinksAsLinksAndModes)
{
    TestEnvironment environment;
    const QString bundle = makeBundle(environment.path(QStringLiteral("source")), "v2");
    const QString copy = environment.path(QStringLiteral("copy/Orrilo.app"));
    // Only the parent is made here, so the bundle's own path is what copyItem has to create.
    QDir().mkpath(environment.path(QStringLiteral("copy")));
    QString error;
    ASSERT_TRUE(FileCopy::copyItem(bundle, copy, &error)) << error.toStdString();
    EXPECT_EQ(readFile(copy + QStringLiteral("/Contents/Info.plist")), "v2");
    const QFileInfo link(copy + QStringLiteral("/Contents/Current"));
    EXPECT_TRUE(link.isSymLink());
    // symLinkTarget resolves the relative text against the link's folder, so a link still pointing
    // into the source tree would fail this check.
    EXPECT_EQ(link.symLinkTarget(), copy + QStringLiteral("/Contents/MacOS/orrilo"));
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/Contents/MacOS/orrilo")).isExecutable());
    // The destination must not exist yet.
    EXPECT_FALSE(FileCopy::copyItem(bundle, copy, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FileCopy, ReplaceSwapsInTheNewTreeAndKeepsTheOldOneOnFailure)
{
    TestEnvironment environment;
    const QString installed = makeBundle(environment.path(QStringLiteral("Applications")), "v1");
    // The staged tree sits beside the installed one under a hidden name, so the entry listing
    // below can show whether it was left behind.
    const QString incoming = environment.path(QStringLiteral("Applications/.Orrilo.app.incoming"));
    QString error;
    ASSERT_TRUE(FileCopy::copyItem(makeBundle(environment.path(QStringLiteral("new")), "v2"), incoming, &error));
    ASSERT_TRUE(FileCopy::replaceItem(installed, incoming, &error)) << error.toStdString();
    EXPECT_EQ(readFile(installed + QStringLiteral("/Contents/Info.plist")), "v2");
    EXPECT_FALSE(QFileInfo::exists(incoming));
    // Hidden entries are listed too, so any leftover staged or set-aside tree from the swap would
    // appear here.
    EXPECT_EQ(QDir(environment.path(QStringLiteral("Applications")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Orrilo.app")});

    // A replacement that is not there leaves the installed copy as it was.
    EXPECT_FALSE(FileCopy::replaceItem(installed, environment.path(QStringLiteral("missing")), &error));
    EXPECT_EQ(readFile(installed + QStringLiteral("/Contents/Info.plist")), "v2");

    ASSERT_TRUE(FileCopy::removeItem(installed, &error));
    EXPECT_FALSE(QFileInfo::exists(installed));
    // Removing a path that is already gone still counts as success.
    EXPECT_TRUE(FileCopy::removeItem(installed, &error));
}
