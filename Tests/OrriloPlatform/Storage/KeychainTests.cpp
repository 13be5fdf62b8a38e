/*
 * Runs one add, load, update and remove sequence against both keychain backends, the session's
 * Secret Service and a JSON file store, and checks the status code of each step. Further tests
 * check that Secret Service items are shared with the secret-tool client and updated in place. For
 * the file store they check that its folder is kept at 0700 and its file at 0600, that items
 * survive reopening, and that a damaged file reads as empty. They also check that a store it
 * cannot write reports ioError and that a write cut short leaves the old file untouched. Each
 * parameterised test uses a fresh random service name, so items from earlier runs are not found.
 */
#include "FileSizeLimit.h"
#include "OrriloPlatform/Storage/Keychain.h"
#include "TestEnvironment.h"
#include "UmaskScope.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The random UUID suffix keeps items from separate runs, and from other clients of the same Secret
// Service, apart.
QString uniqueService() { return QStringLiteral("orrilo.tests.") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// secret-tool (libsecret-tools) talks to the session's Secret Service as any other client would.
QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    process.write(input);
    process.closeWriteChannel();
    // Waits at most 15 seconds; standard output and standard error are joined, so a failure
    // message from the tool shows up in the assertion output rather than an empty result.
    process.waitForFinished(15000);
    return process.readAllStandardOutput() + process.readAllStandardError();
}

int permissionBits(const QString& path)
{
    struct stat status
    {};
    // Masking st_mode with 07777 drops the file-type bits and keeps the permission, setuid, setgid
    // and sticky bits, so the result compares directly with 0700 or 0600; -1 marks a path that
    // stat could not read.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

class KeychainOperations : public ::testing::TestWithParam<Keychain::Backend>
{
protected:
    // Removes both accounts the tests use, so a failed assertion leaves no items behind in the
    // session's Secret Service; removing a missing item only returns itemNotFound, which is
    // ignored here.
    ~KeychainOperations() override
    {
        keychain.remove(service, QStringLiteral("a"));
        keychain.remove(service, QStringLiteral("b"));
    }

    TestEnvironment environment;
    // Members are initialised in declaration order, so environment exists before its path is used
    // for the file store.
    const Keychain keychain = GetParam() == Keychain::Backend::secretService
                                  ? Keychain::secretService()
                                  : Keychain::fileStore(environment.path(QStringLiteral("store/items.json")));
    const QString service = uniqueService();
};

} // namespace

TEST_P(KeychainOperations, AnswerWithTheirStatusCodes)
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // Before any add, all three operations report itemNotFound; update does not create a missing
    // item.
    EXPECT_EQ(keychain.load(service, a).status, Keychain::itemNotFound);
    EXPECT_EQ(keychain.update(service, a, "x"), Keychain::itemNotFound);
    EXPECT_EQ(keychain.remove(service, a), Keychain::itemNotFound);

    // Built with an explicit length of 6 so the embedded null byte is kept; the loaded value must
    // match it byte for byte.
    const QByteArray binary("id\0\xff-1", 6);
    EXPECT_EQ(keychain.add(service, a, binary), Keychain::success);
    // A second add for the same service and account is refused rather than overwriting, so the
    // load below still returns the binary value.
    EXPECT_EQ(keychain.add(service, a, "other"), Keychain::duplicateItem);
    const Keychain::LoadResult loaded = keychain.load(service, a);
    EXPECT_EQ(loaded.status, Keychain::success);
    EXPECT_EQ(loaded.data, binary);

    // Another account, or the same account of another service, is another item.
    EXPECT_EQ(keychain.load(service, b).status, Keychain::itemNotFound);
    EXPECT_EQ(keychain.load(service + QStringLiteral(".other"), a).status, Keychain::itemNotFound);
    EXPECT_EQ(keychain.add(service, b, "second"), Keychain::success);

    EXPECT_EQ(keychain.update(service, a, "replaced"), Keychain::success);
    EXPECT_EQ(keychain.load(service, a).data, "replaced");
    EXPECT_EQ(keychain.load(service, b).data, "second");

    EXPECT_EQ(keychain.remove(service, a), Keychain::success);
    EXPECT_EQ(keychain.load(service, a).status, Keychain::itemNotFound);
    EXPECT_EQ(keychain.load(service, b).data, "second");
}

INSTANTIATE_TEST_SUITE_P(Backends, KeychainOperations,
                         ::testing::Values(Keychain::Backend::secretService, Keychain::Backend::fileStore),
                         [](const auto& info) {
                             // Turns each backend into a readable suffix for the generated test
                             // names.
                             return info.param == Keychain::Backend::secretService ? "SecretService" : "FileStore";
                         });

TEST(KeychainSecretService, AnswersInTheSessionAndNotOnADeadBus)
{
    TestEnvironment environment;
    // The test session is expected to provide a Secret Service, and standard() then picks that
    // backend; an address naming a socket path that does not exist must report false.
    EXPECT_TRUE(Keychain::secretServiceAnswers());
    EXPECT_EQ(Keychain::standard().backend(), Keychain::Backend::secretService);
    const QString deadBus = QStringLiteral("unix:path=") + environment.path(QStringLiteral("no-bus"));
    EXPECT_FALSE(Keychain::secretServiceAnswers(deadBus));
}

TEST(KeychainSecretService, SharesItemsWithOtherClientsAndUpdatesThemInPlace)
{
    const Keychain keychain = Keychain::secretService();
    const QString service = uniqueService();
    const QString account = QStringLiteral("installation-id");

    ASSERT_EQ(keychain.add(service, account, "from-us"), Keychain::success);
    EXPECT_EQ(
        secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), account}),
        "from-us");
    ASSERT_EQ(keychain.remove(service, account), Keychain::success);

    // An item another client made, with an attribute of its own.
    secretTool({QStringLiteral("store"), QStringLiteral("--label=elsewhere"), QStringLiteral("service"), service,
                QStringLiteral("account"), account, QStringLiteral("origin"), QStringLiteral("other-tool")},
               "from-them");
    const QStringList search{QStringLiteral("search"),  QStringLiteral("--all"),
                             QStringLiteral("service"), service,
                             QStringLiteral("account"), account};
    const QByteArray before = secretTool(search);
    // Counts lines starting with "[/", whether at the very start or after a newline, which the
    // search prints once per item; exactly one item must exist before the keychain touches it.
    ASSERT_EQ(before.count("\n[/") + (before.startsWith("[/") ? 1 : 0), 1) << before.toStdString();

    EXPECT_EQ(keychain.load(service, account).data, "from-them");
    EXPECT_EQ(keychain.add(service, account, "ours"), Keychain::duplicateItem);
    EXPECT_EQ(keychain.update(service, account, "ours"), Keychain::success);

    // Still the one item, at the same object path and with its own attribute.
    const QByteArray after = secretTool(search);
    // The first line of the search output must be unchanged, so update rewrote the existing item
    // instead of deleting and re-adding it, which is also why the other client's origin attribute
    // survives.
    EXPECT_EQ(after.left(after.indexOf('\n')), before.left(before.indexOf('\n')));
    EXPECT_TRUE(after.contains("attribute.origin = other-tool")) << after.toStdString();
    EXPECT_TRUE(after.contains("secret = ours")) << after.toStdString();
    EXPECT_EQ(keychain.remove(service, account), Keychain::success);
}

TEST(KeychainFileStore, KeepsItemsForTheOwnerOnlyAndAcrossObjects)
{
    TestEnvironment environment;
    // With a TestEnvironment in place, the default store path lies under its data home.
    EXPECT_EQ(Keychain::defaultFileStorePath(),
              environment.dataHome() + QStringLiteral("/orrilo-keychain/generic-passwords.json"));

    const QString folder = environment.path(QStringLiteral("keychain"));
    const QString path = folder + QStringLiteral("/generic-passwords.json");
    const QString service = QStringLiteral("svc");
    const QString account = QStringLiteral("acct");
    ASSERT_EQ(Keychain::fileStore(path).add(service, account, "value-1"), Keychain::success);
    // Each call builds a new Keychain on the same path, so update only succeeds if the add reached
    // the file.
    ASSERT_EQ(Keychain::fileStore(path).update(service, account, "value-2"), Keychain::success);

    EXPECT_EQ(permissionBits(folder), 0700);
    EXPECT_EQ(permissionBits(path), 0600);
    // Written by replacing the whole file: nothing else is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("generic-passwords.json")});

    const Keychain reopened = Keychain::fileStore(path);
    EXPECT_EQ(reopened.backend(), Keychain::Backend::fileStore);
    EXPECT_EQ(reopened.load(service, account).data, "value-2");
}

TEST(KeychainFileStore, ADamagedFileHoldsNoItemsAndAnUnwritableOneReportsAnError)
{
    TestEnvironment environment;
    // The file holds text that is not JSON; it reads as holding no items, and the next add
    // replaces it with a valid store.
    const QString damaged = writeFile(environment.path(QStringLiteral("damaged/items.json")), "{not json");
    const Keychain keychain = Keychain::fileStore(damaged);
    EXPECT_EQ(keychain.load(QStringLiteral("svc"), QStringLiteral("acct")).status, Keychain::itemNotFound);
    EXPECT_EQ(keychain.add(QStringLiteral("svc"), QStringLiteral("acct"), "fresh"), Keychain::success);
    EXPECT_EQ(keychain.load(QStringLiteral("svc"), QStringLiteral("acct")).data, "fresh");

    // A folder that cannot exist: a regular file is in the way.
    const QString blocked = writeFile(environment.path(QStringLiteral("file")), "x") + QStringLiteral("/items.json");
    EXPECT_EQ(Keychain::fileStore(blocked).add(QStringLiteral("svc"), QStringLiteral("acct"), "v"), Keychain::ioError);
}

TEST(KeychainFileStore, StaysTheOwnersOnlyUnderAPermissiveUmask)
{
    TestEnvironment environment;
    // With umask 0 nothing narrows the mode of newly created files, so a 0600 result shows the
    // store restricts the mode itself.
    const UmaskScope mask(0);
    const QString path = environment.path(QStringLiteral("keychain/generic-passwords.json"));
    ASSERT_EQ(Keychain::fileStore(path).add(QStringLiteral("svc"), QStringLiteral("acct"), "v"), Keychain::success);
    EXPECT_EQ(permissionBits(path), 0600);
    // A file someone widened is narrowed again at the next change.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_EQ(Keychain::fileStore(path).update(QStringLiteral("svc"), QStringLiteral("acct"), "w"), Keychain::success);
    EXPECT_EQ(permissionBits(path), 0600);
}

TEST(KeychainFileStore, AChangeThatCannotBeWrittenLeavesTheStoredItemsAsTheyWere)
{
    TestEnvironment environment;
    const QString path = environment.path(QStringLiteral("keychain/generic-passwords.json"));
    const Keychain keychain = Keychain::fileStore(path);
    ASSERT_EQ(keychain.add(QStringLiteral("svc"), QStringLiteral("acct"), "kept"), Keychain::success);
    const QByteArray before = readFile(path);
    {
        // Caps file size just above the current file, so writing an extra 4096-byte item must fail
        // partway; afterwards the file must equal before, the old item must still load and no
        // temporary file may remain.
        const FileSizeLimit limit(before.size() + 16);
        EXPECT_EQ(keychain.add(QStringLiteral("svc"), QStringLiteral("other"), QByteArray(4096, 'x')),
                  Keychain::ioError);
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(keychain.load(QStringLiteral("svc"), QStringLiteral("acct")).data, "kept");
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("generic-passwords.json")});
}
