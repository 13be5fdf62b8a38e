/*
 * Tests how KeychainStore picks where credentials persist, from a bundle identifier and an
 * optional test service name. It also tests how KeychainStore saves and loads credential bytes in
 * a file-backed keychain, the desktop Secret Service and UserDefaults. The backend choice is
 * checked against a table of inputs. The storage tests each use their own store: a
 * Keychain::fileStore under a TestEnvironment, a uniquely named Secret Service item, or entries
 * under a key prefix in the standard UserDefaults. Every load returns an optional that is empty
 * when nothing usable is stored under the key.
 */
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "Services/KeychainStore.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

using KeychainStore::PersistenceBackend;

namespace {

// Always returns an engaged optional, so table rows can tell a given string, even an empty or
// blank one, apart from none.
std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }
PersistenceBackend keychain(const char* service) { return PersistenceBackend::keychain(QString::fromUtf8(service)); }
PersistenceBackend defaults(const char* prefix) { return PersistenceBackend::defaults(QString::fromUtf8(prefix)); }

} // namespace

// Per the rows, both inputs are trimmed before use, except a non-blank test service, which is kept
// as given. A blank or empty test service counts as absent. The identifier app.orrilo.Orrilo maps
// to the app.orrilo.credentials keychain service. Any other identifier maps to a defaults prefix,
// for example "  app.orrilo.Orrilo.beta " giving orrilo.credentials.app.orrilo.Orrilo.beta.dev.
// Blank or missing on both sides gives orrilo.local.credentials.
TEST(KeychainStore, ChoosesTheBackendFromTheTestServiceThenTheBundleIdentifier)
{
    const std::optional<QString> none;
    const struct
    {
        std::optional<QString> bundleIdentifier;
        std::optional<QString> testService;
        PersistenceBackend expected;
    } cases[] = {
        {text("app.orrilo.Orrilo"), none, keychain("app.orrilo.credentials")},
        {text(" app.orrilo.Orrilo\n"), none, keychain("app.orrilo.credentials")},
        // A blank test service is ignored; one with spaces around it is used as given.
        {text("app.orrilo.Orrilo"), text(" \t\n"), keychain("app.orrilo.credentials")},
        {text("app.orrilo.Orrilo"), text(" test.svc "), keychain(" test.svc ")},
        {none, text("test.svc"), keychain("test.svc")},
        {text("com.example.Orrilo"), none, defaults("orrilo.credentials.com.example.Orrilo.dev")},
        {text("  app.orrilo.Orrilo.beta "), text(""), defaults("orrilo.credentials.app.orrilo.Orrilo.beta.dev")},
        {none, none, defaults("orrilo.local.credentials")},
        {text("   "), text(""), defaults("orrilo.local.credentials")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.bundleIdentifier.value_or(QStringLiteral("<none>")).toStdString() + " / "
                     + testCase.testService.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(KeychainStore::persistenceBackend(testCase.bundleIdentifier, testCase.testService),
                  testCase.expected);
    }
}

TEST(KeychainStore, SaveAddsThenReplacesTheValue)
{
    TestEnvironment environment;
    // A fresh JSON-file store under the test environment, so the first load below finds nothing.
    const Keychain keychain = Keychain::fileStore(environment.path(QStringLiteral("keychain/items.json")));
    const QString service = QStringLiteral("svc");
    const QString account = QStringLiteral("installation-id");

    EXPECT_FALSE(KeychainStore::load(service, account, keychain).has_value());
    EXPECT_EQ(KeychainStore::save("first", service, account, keychain), Keychain::success);
    EXPECT_EQ(KeychainStore::load(service, account, keychain), QByteArray("first"));
    // A second save to the same service and account must replace the value rather than fail as a
    // duplicate.
    EXPECT_EQ(KeychainStore::save("second", service, account, keychain), Keychain::success);
    EXPECT_EQ(KeychainStore::load(service, account, keychain), QByteArray("second"));

    // writeFile makes a regular file, so items.json would sit beneath a file rather than a folder.
    // The store cannot write there and save reports ioError.
    const QString blocked = writeFile(environment.path(QStringLiteral("file")), "x") + QStringLiteral("/items.json");
    EXPECT_EQ(KeychainStore::save("v", service, account, Keychain::fileStore(blocked)), Keychain::ioError);
}

TEST(KeychainStore, SaveKeepsAnItemOfAnotherClientAndChangesOnlyItsValue)
{
    // A random UUID in the service name keeps this item apart from those of other runs and of the
    // user.
    const QString service = QStringLiteral("orrilo.tests.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString account = QStringLiteral("installation-id");
    QProcess store;
    // secret-tool stores whatever it reads on standard input under these attributes. The label and
    // the extra sync attribute make the item look like one another client made.
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=elsewhere"), QStringLiteral("service"), service,
                 QStringLiteral("account"), account, QStringLiteral("sync"), QStringLiteral("yes")});
    store.write("old");
    store.closeWriteChannel();
    // Waits up to 15 seconds for secret-tool; a store that never finishes stops the test here.
    ASSERT_TRUE(store.waitForFinished(15000));

    const Keychain keychain = Keychain::secretService();
    // The save has to update the item that already exists. The remove followed by an empty load
    // below shows that no second copy was added.
    EXPECT_EQ(KeychainStore::save("new", service, account, keychain), Keychain::success);
    EXPECT_EQ(KeychainStore::load(service, account, keychain), QByteArray("new"));
    // Still that one item: removing it leaves nothing behind.
    EXPECT_EQ(keychain.remove(service, account), Keychain::success);
    EXPECT_FALSE(KeychainStore::load(service, account, keychain).has_value());
}

TEST(KeychainStore, DefaultsEntriesAreDataUnderPrefixDotAccount)
{
    TestEnvironment environment;
    UserDefaults standard = UserDefaults::standard();
    const QString prefix = QStringLiteral("orrilo.local.credentials");
    // The entry's key is the prefix, a dot, then the account, and the value is stored as data; the
    // next line reads that raw key.
    KeychainStore::saveToDefaults("bytes", QStringLiteral("installation-id"), prefix, standard);
    EXPECT_EQ(standard.dataForKey(QStringLiteral("orrilo.local.credentials.installation-id")), QByteArray("bytes"));
    EXPECT_EQ(KeychainStore::loadFromDefaults(QStringLiteral("installation-id"), prefix, standard),
              QByteArray("bytes"));

    // Text is not data, and a missing key is nothing.
    standard.set(QStringLiteral("p.text"), QStringLiteral("bytes"));
    // The key works out to "p" + "." + "text", which holds the string set above, so the load
    // yields no value instead of converting it.
    EXPECT_FALSE(KeychainStore::loadFromDefaults(QStringLiteral("text"), QStringLiteral("p"), standard).has_value());
    EXPECT_FALSE(KeychainStore::loadFromDefaults(QStringLiteral("missing"), QStringLiteral("p"), standard).has_value());
}
