/*
 * Checks FolderCheck::of against a table of paths built in a fresh test folder: real folders,
 * links, a file, link loops, the root folder, and paths that are too long or not absolute. Each
 * row pairs a path with its expected state. The loop traces each row's name, so a failure names
 * the case that broke.
 */
#include "OrriloPlatform/Files/FolderCheck.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <climits>

// The table pins down this rule. A folder, or a link that leads to one, is existing. A missing
// last component is missing only when what holds it is a folder. Every other path is unusable,
// including the root folder however it is spelt.
TEST(FolderCheck, TakesFoldersAndMissingFoldersWhoseParentIsThere)
{
    TestEnvironment environment;
    const QString root = environment.root();
    QDir().mkpath(root + QStringLiteral("/Pictures/Screenshots"));
    writeFile(root + QStringLiteral("/file.png"), "png");
    QFile::link(root + QStringLiteral("/Pictures"), root + QStringLiteral("/to-pictures"));
    QFile::link(root + QStringLiteral("/Later"), root + QStringLiteral("/to-later"));
    // These two links name each other, so resolving either one never ends and the system reports a
    // loop, not a missing target.
    QFile::link(root + QStringLiteral("/loop-b"), root + QStringLiteral("/loop-a"));
    QFile::link(root + QStringLiteral("/loop-a"), root + QStringLiteral("/loop-b"));
    QFile::link(QStringLiteral("/"), root + QStringLiteral("/to-root"));
    // One component longer than a name may be, and a path longer than any path may be.
    const QString longName = root + QLatin1Char('/') + QString(NAME_MAX + 1, QLatin1Char('n'));
    // Appending "/Pictures" until the path passes 100 * 1024 = 102400 characters puts it far
    // beyond PATH_MAX, while every component stays a short name.
    QString longPath = root;
    while (longPath.size() < 100 * 1024)
        longPath += QStringLiteral("/Pictures");

    using State = FolderCheck::State;
    const struct
    {
        const char* name;
        QString path;
        State expected;
    } cases[] = {
        {"a folder", root + QStringLiteral("/Pictures/Screenshots"), State::existing},
        {"a folder with a trailing slash", root + QStringLiteral("/Pictures/"), State::existing},
        {"a link to a folder", root + QStringLiteral("/to-pictures"), State::existing},
        {"a missing folder in a folder", root + QStringLiteral("/Pictures/Shots"), State::missing},
        {"a link to a missing folder", root + QStringLiteral("/to-later"), State::missing},
        {"a file", root + QStringLiteral("/file.png"), State::unusable},
        {"below a file", root + QStringLiteral("/file.png/Shots"), State::unusable},
        {"a missing folder in a missing folder", root + QStringLiteral("/Gone/Shots"), State::unusable},
        {"a link loop", root + QStringLiteral("/loop-a"), State::unusable},
        {"below a link loop", root + QStringLiteral("/loop-a/Shots"), State::unusable},
        {"the root folder", QStringLiteral("/"), State::unusable},
        {"the root folder, spelt long", QStringLiteral("/tmp/.."), State::unusable},
        {"a link to the root folder", root + QStringLiteral("/to-root"), State::unusable},
        {"a name too long", longName, State::unusable},
        {"a path of 100 KB", longPath, State::unusable},
        {"a path just too long", root + QLatin1Char('/') + QString(PATH_MAX, QLatin1Char('p')), State::unusable},
        {"a relative path", QStringLiteral("Pictures"), State::unusable},
        {"nothing", QString(), State::unusable},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(FolderCheck::of(testCase.path), testCase.expected);
    }
}
