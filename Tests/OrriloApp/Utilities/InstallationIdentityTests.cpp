/*
 * Checks that the installation identifier is made once as a lowercase random UUID and is then read
 * back from where the build keeps it. Without a test service it is kept in the defaults, under a
 * key built from the bundle identifier. With a test service it is kept in the keychain.
 * storedIdentity builds the storage the app would use for a given bundle identifier and service,
 * and reads the identifier through it, which makes one if none is stored.
 */
#include "OrriloPlatform/Storage/Keychain.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "Services/KeychainStore.h"
#include "TestEnvironment.h"
#include "Utilities/InstallationIdentity.h"

#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

bool isLowerCaseRandomUUID(const QString& text)
{
    // Matches the version 4 layout: the third group begins with 4 and the fourth with 8, 9, a or
    // b. Upper-case letters fail the match.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return form.match(text).hasMatch();
}

// The identifier kept where a build with this bundle identifier and test service keeps it.
QString storedIdentity(const std::optional<QString>& bundleIdentifier, const std::optional<QString>& serviceName)
{
    return InstallationIdentity::current(KeychainStore::installationIdentityStorage(
        KeychainStore::persistenceBackend(bundleIdentifier, serviceName), UserDefaults::standard()));
}

} // namespace

TEST(InstallationIdentity, IsMadeOnceAndKeptInTheDefaultsOfDevelopmentBuilds)
{
    const struct
    {
        std::optional<QString> bundleIdentifier;
        QString key;
    } cases[] = {
        {QStringLiteral("com.example.Orrilo"),
         QStringLiteral("orrilo.credentials.com.example.Orrilo.dev.installation-id")},
        {std::nullopt, QStringLiteral("orrilo.local.credentials.installation-id")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.key.toStdString());
        TestEnvironment environment;
        const QString first = storedIdentity(testCase.bundleIdentifier, std::nullopt);
        EXPECT_TRUE(isLowerCaseRandomUUID(first)) << first.toStdString();
        // A blank service name counts as none, so the second call reads the same defaults entry.
        EXPECT_EQ(storedIdentity(testCase.bundleIdentifier, QStringLiteral("  ")), first);
        EXPECT_EQ(UserDefaults::standard().dataForKey(testCase.key), first.toUtf8());
    }
}

TEST(InstallationIdentity, ReturnsAnyStoredTextButReplacesBytesThatAreNotUTF8)
{
    TestEnvironment environment;
    UserDefaults defaults = UserDefaults::standard();
    const QString key = QStringLiteral("orrilo.local.credentials.installation-id");

    defaults.set(key, QByteArray("kept as it is"));
    EXPECT_EQ(storedIdentity(std::nullopt, std::nullopt), QStringLiteral("kept as it is"));
    defaults.set(key, QByteArray());
    // Stored empty bytes come back as an empty identifier and are not replaced.
    EXPECT_EQ(storedIdentity(std::nullopt, std::nullopt), QString());

    defaults.set(key, QByteArray("\xff\xfe\x80", 3));
    const QString replaced = storedIdentity(std::nullopt, std::nullopt);
    EXPECT_TRUE(isLowerCaseRandomUUID(replaced)) << replaced.toStdString();
    // The new identifier is written back over the bad bytes.
    EXPECT_EQ(defaults.dataForKey(key), replaced.toUtf8());
}

TEST(InstallationIdentity, ATestServiceKeepsItInTheKeychain)
{
    // A fresh service name on every run, so no earlier keychain item can be read.
    const QString service = QStringLiteral("orrilo.tests.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString first = storedIdentity(QStringLiteral("com.example.Orrilo"), service);
    EXPECT_TRUE(isLowerCaseRandomUUID(first)) << first.toStdString();
    // Once a service is given, the bundle identifier no longer changes where the identifier is
    // kept.
    EXPECT_EQ(storedIdentity(std::nullopt, service), first);
    EXPECT_EQ(Keychain::standard().load(service, InstallationIdentity::account()).data, first.toUtf8());
    Keychain::standard().remove(service, InstallationIdentity::account());
}
