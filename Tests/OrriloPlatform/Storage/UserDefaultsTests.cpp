/*
 * Exercises UserDefaults suites, each kept in a property-list file under the config home's
 * Orrilo/Preferences folder. The tests cover typed reads and two objects of one suite sharing a
 * store. They also cover seeing and merging writes made outside the process, skipping writes that
 * change nothing, and refusing suite names that are empty or leave the folder. The rest cover
 * persistent-domain operations, failed and partial writes, and moving unreadable files aside
 * before writing a fresh one, plus a last check that ScreenCapturePreferences rereads its file on
 * each call. Each test sets up a TestEnvironment, so the files land in its own folder.
 */
#include "FileSizeLimit.h"
#include "HostileFiles.h"
#include "OrriloPlatform/Desktop/ScreenCapturePreferences.h"
#include "OrriloPlatform/Storage/PropertyListSerialization.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "StandardErrorCapture.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Rewrites a domain's file the way another process would: a new file renamed into place.
void writeOutside(const QString& path, const QVariantMap& values)
{
    // The file at the path ends up a new file with a new inode rather than the old one rewritten
    // in place.
    writeFile(path + QStringLiteral(".other"), PropertyListSerialization::write(values));
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".other"), path);
}

} // namespace

TEST(UserDefaults, TypedReadsTellIntegersFromText)
{
    TestEnvironment environment;
    // suite returns an empty optional for refused names; the valid names here let the tests
    // dereference it directly.
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("typed"));
    defaults.set(QStringLiteral("integer"), 10);
    defaults.set(QStringLiteral("text"), QStringLiteral("10"));
    defaults.set(QStringLiteral("flag"), true);
    defaults.set(QStringLiteral("blob"), QByteArray("xyz"));

    // An int is stored as LongLong and the text "10" stays a string; the typed getters convert
    // between them, so stringForKey gives "10" and integerForKey gives 10, while dataForKey does
    // not convert text.
    EXPECT_EQ(defaults.object(QStringLiteral("integer"))->typeId(), QMetaType::LongLong);
    EXPECT_EQ(defaults.object(QStringLiteral("text"))->typeId(), QMetaType::QString);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("integer")), QStringLiteral("10"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("text")), 10);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("flag")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("blob")), QByteArray("xyz"));
    EXPECT_FALSE(defaults.dataForKey(QStringLiteral("text")).has_value());
    EXPECT_FALSE(defaults.object(QStringLiteral("missing")).has_value());

    defaults.removeObject(QStringLiteral("text"));
    EXPECT_FALSE(defaults.object(QStringLiteral("text")).has_value());
    // Setting an invalid QVariant removes the key, as removeObject does.
    defaults.set(QStringLiteral("integer"), QVariant());
    EXPECT_FALSE(defaults.object(QStringLiteral("integer")).has_value());
}

TEST(UserDefaults, ObjectsOfOneSuiteShareTheStoreAndTheFile)
{
    TestEnvironment environment;
    UserDefaults first = *UserDefaults::suite(QStringLiteral("shared.suite"));
    UserDefaults second = *UserDefaults::suite(QStringLiteral("shared.suite"));
    first.set(QStringLiteral("k"), QStringLiteral("v"));
    // Both objects for the same suite name share one store, so the second sees the first's write
    // at once.
    EXPECT_EQ(second.stringForKey(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(first.filePath(), environment.configHome() + QStringLiteral("/Orrilo/Preferences/shared.suite.plist"));

    const auto onDisk = PropertyListSerialization::read(readFile(first.filePath()));
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ(onDisk->toMap().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
}

TEST(UserDefaults, SeesAndKeepsChangesMadeOutsideTheProcess)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("outside"));
    defaults.set(QStringLiteral("ours"), 1);

    writeOutside(defaults.filePath(),
                 {{QStringLiteral("ours"), qlonglong(1)}, {QStringLiteral("theirs"), qlonglong(2)}});
    // The outside write shows up on the next read without a call to synchronize.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("theirs")), 2);

    // A later write of ours merges with the outside change instead of dropping it.
    writeOutside(defaults.filePath(),
                 {{QStringLiteral("ours"), qlonglong(1)}, {QStringLiteral("theirs"), qlonglong(3)}});
    // The file now holds theirs=3, which this object has not read yet; after setting ours to 5 the
    // file must hold both ours=5 and theirs=3.
    defaults.set(QStringLiteral("ours"), 5);
    const QVariantMap onDisk = PropertyListSerialization::read(readFile(defaults.filePath()))->toMap();
    EXPECT_EQ(onDisk.value(QStringLiteral("theirs")).toLongLong(), 3);
    EXPECT_EQ(onDisk.value(QStringLiteral("ours")).toLongLong(), 5);
}

// Each write replaces the file and syncs it to the disk: setting what the file already holds (as
// every launch does with every setting) writes nothing; a change, or a file gone, is written.
TEST(UserDefaults, SettingWhatTheFileHoldsLeavesTheFileAlone)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("unchanged"));
    ASSERT_TRUE(defaults.setValues({{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("text")}}));
    // A write puts a new file in place.
    const auto inode = [&] {
        struct stat info
        {};
        return ::stat(QFile::encodeName(defaults.filePath()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));

    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 1));
    // Removing an absent key and setting b to its current value also change nothing, and still
    // report success.
    EXPECT_TRUE(defaults.setValues({{QStringLiteral("b"), QStringLiteral("text")}}, {QStringLiteral("missing")}));
    EXPECT_EQ(inode(), written);

    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 2));
    EXPECT_NE(inode(), written);
    EXPECT_EQ(PropertyListSerialization::read(readFile(defaults.filePath()))->toMap().value(QStringLiteral("a")),
              QVariant(qlonglong(2)));

    // With the file gone, setting the same value must write it again, since the file no longer
    // matches memory.
    ASSERT_TRUE(QFile::remove(defaults.filePath()));
    EXPECT_TRUE(defaults.set(QStringLiteral("a"), 2));
    EXPECT_TRUE(QFileInfo::exists(defaults.filePath()));
}

TEST(UserDefaults, RefusesNamesThatAreEmptyOrLeaveTheFolder)
{
    TestEnvironment environment;
    // Empty and dot names, names with a slash, NSGlobalDomain and a name holding a null character
    // are all refused; a name with dots and a space is accepted.
    for (const QString& name : {QString(), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../escape"),
                                QStringLiteral("a/b"), QStringLiteral("NSGlobalDomain"), QStringLiteral("nul\0x")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(UserDefaults::suite(name).has_value());
    }
    EXPECT_TRUE(UserDefaults::suite(QStringLiteral("app.orrilo.test suite")).has_value());
}

TEST(UserDefaults, PersistentDomainsCanBeReadReplacedAndRemoved)
{
    TestEnvironment environment;
    UserDefaults standard = UserDefaults::standard();
    UserDefaults suite = *UserDefaults::suite(QStringLiteral("domain.ops"));
    // persistentDomain reads another suite's file by name; before that suite writes, there is
    // none.
    EXPECT_FALSE(standard.persistentDomain(QStringLiteral("domain.ops")).has_value());

    suite.set(QStringLiteral("a"), 1);
    EXPECT_EQ(standard.persistentDomain(QStringLiteral("domain.ops"))->value(QStringLiteral("a")).toLongLong(), 1);

    // Replaces the whole domain, so a is dropped rather than kept alongside b.
    standard.setPersistentDomain({{QStringLiteral("b"), QStringLiteral("x")}}, QStringLiteral("domain.ops"));
    EXPECT_FALSE(suite.object(QStringLiteral("a")).has_value());
    EXPECT_EQ(suite.stringForKey(QStringLiteral("b")), QStringLiteral("x"));

    // Removing the domain deletes its file and empties the suite's view of it.
    standard.removePersistentDomain(QStringLiteral("domain.ops"));
    EXPECT_FALSE(QFileInfo::exists(suite.filePath()));
    EXPECT_TRUE(suite.dictionaryRepresentation().isEmpty());
}

TEST(UserDefaults, AFailedWriteIsReportedAndTheValueStaysInMemory)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("readonly"));
    ASSERT_TRUE(defaults.set(QStringLiteral("a"), 1));
    // A folder where the file should be makes every write fail.
    QFile::remove(defaults.filePath());
    // A directory at the file's path makes every write fail; set and synchronize report false, but
    // the new value is still read back from memory.
    QDir().mkpath(defaults.filePath());
    EXPECT_FALSE(defaults.set(QStringLiteral("b"), 2));
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("b")), 2);
}

TEST(UserDefaults, AWriteThatFailsPartWayLeavesTheFileAsItWas)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("partial"));
    ASSERT_TRUE(defaults.set(QStringLiteral("kept"), 1));
    const QByteArray before = readFile(defaults.filePath());
    {
        // The limit sits just above the current file size, so the 4096-character value cannot fit
        // and the write fails partway; the file must be unchanged and no temporary file left
        // beside it.
        const FileSizeLimit limit(before.size() + 16);
        EXPECT_FALSE(defaults.set(QStringLiteral("large"), QString(4096, QLatin1Char('x'))));
    }
    EXPECT_EQ(readFile(defaults.filePath()), before);
    const QFileInfo file(defaults.filePath());
    EXPECT_EQ(file.dir().entryList(QDir::Files | QDir::Hidden), QStringList{file.fileName()});
}

namespace {

QStringList asideFiles(const QString& path)
{
    const QFileInfo file(path);
    // Matches names made of the file name plus ".unreadable-" and any suffix; QDir::System also
    // lists special files such as FIFOs.
    return file.dir().entryList({file.fileName() + QStringLiteral(".unreadable-*")}, QDir::AllEntries | QDir::System);
}

} // namespace

TEST(UserDefaults, AnUnreadableFileIsMovedAsideBeforeAFreshOneIsWritten)
{
    // One integer is too large for 64 bits, so the whole file fails to parse, and onboarding.done,
    // which it also holds, must read as absent.
    const QByteArray unparsable = "<plist version=\"1.0\"><dict><key>settings.maxHistory</key>"
                                  "<integer>100000000000000000000</integer><key>onboarding.done</key><true/>"
                                  "</dict></plist>";
    const QByteArray tooDeep = "<plist>" + QByteArray("<array>").repeated(40000) + "</plist>";
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
        // The contents the moved-aside file must keep; nullopt for the FIFO, the link to /dev/zero
        // and the 120 MiB sparse file, whose contents are not compared.
        std::optional<QByteArray> keptContents;
    } cases[] = {
        {"unparsable", [&](const QString& path) { writeFile(path, unparsable); }, unparsable},
        {"nested too deeply", [&](const QString& path) { writeFile(path, tooDeep); }, tooDeep},
        {"FIFO", [](const QString& path) { HostileFiles::fifo(path); }, std::nullopt},
        {"link to /dev/zero", [](const QString& path) { HostileFiles::linkToDevZero(path); }, std::nullopt},
        {"huge", [](const QString& path) { HostileFiles::sparseFile(path, 120 * 1024 * 1024); }, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh environment for each case, so each starts with its own folder and no aside
        // files.
        TestEnvironment environment;
        UserDefaults defaults = *UserDefaults::suite(QStringLiteral("damaged"));
        QDir().mkpath(QFileInfo(defaults.filePath()).absolutePath());
        testCase.make(defaults.filePath());

        StandardErrorCapture log;
        bool written = false;
        // Opening a FIFO with no writer blocks and /dev/zero yields bytes without end, so the read
        // and write must run under a check that they return.
        EXPECT_TRUE(HostileFiles::returnsWithoutBlocking(
            [&] {
                EXPECT_FALSE(defaults.object(QStringLiteral("onboarding.done")).has_value());
                written = defaults.set(QStringLiteral("settings.islandEnabled"), true);
            },
            {defaults.filePath()}));
        EXPECT_TRUE(written);
        // Both log lines must appear: one for the failed read and one for the move aside.
        EXPECT_TRUE(log.text().contains("Failed to read preferences"));
        EXPECT_TRUE(log.text().contains("Moved unreadable preferences"));

        const QStringList aside = asideFiles(defaults.filePath());
        // Exactly one aside file per case, and the fresh file holds only the key just set, so
        // nothing from the unreadable file carried over.
        ASSERT_EQ(aside.size(), 1);
        if (testCase.keptContents) {
            EXPECT_EQ(readFile(QFileInfo(defaults.filePath()).dir().filePath(aside.first())), *testCase.keptContents);
        }
        const auto onDisk = PropertyListSerialization::read(readFile(defaults.filePath()));
        ASSERT_TRUE(onDisk.has_value());
        EXPECT_EQ(onDisk->toMap(), (QVariantMap{{QStringLiteral("settings.islandEnabled"), true}}));
    }
}

TEST(UserDefaults, AReadableFileIsNeverMovedAside)
{
    TestEnvironment environment;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("healthy"));
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("b"), 2);
    // Writes over a readable file move nothing aside.
    EXPECT_TRUE(asideFiles(defaults.filePath()).isEmpty());
    // A second unreadable file later gets its own name beside the first.
    writeFile(defaults.filePath(), "garbage");
    defaults.set(QStringLiteral("c"), 3);
    writeFile(defaults.filePath(), "garbage again");
    defaults.set(QStringLiteral("d"), 4);
    // Each garbage file is moved aside at the next set under a name of its own, so the second does
    // not replace the first.
    EXPECT_EQ(asideFiles(defaults.filePath()).size(), 2);
}

TEST(ScreenCapturePreferences, ReadsFreshOnEveryCall)
{
    TestEnvironment environment;
    ASSERT_TRUE(ScreenCapturePreferences::setValue(QStringLiteral("location"), QStringLiteral("/first")));
    EXPECT_EQ(ScreenCapturePreferences::value(QStringLiteral("location"))->toString(), QStringLiteral("/first"));
    // Its file lives in the same Preferences folder as the suites; after the outside rewrite,
    // value must return the new location.
    const QString path = environment.configHome() + QStringLiteral("/Orrilo/Preferences/com.apple.screencapture.plist");
    writeOutside(path,
                 {{QStringLiteral("location"), QStringLiteral("/second")}, {QStringLiteral("show-thumbnail"), false}});
    EXPECT_EQ(ScreenCapturePreferences::value(QStringLiteral("location"))->toString(), QStringLiteral("/second"));
    // removeValue reports success and the key then reads as absent.
    EXPECT_TRUE(ScreenCapturePreferences::removeValue(QStringLiteral("show-thumbnail")));
    EXPECT_FALSE(ScreenCapturePreferences::value(QStringLiteral("show-thumbnail")).has_value());
}
