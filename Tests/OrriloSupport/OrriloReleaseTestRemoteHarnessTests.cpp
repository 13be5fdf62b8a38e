/*
 * Tests the harness calls that store, replace and read the installation identifier, kept as the
 * keychain item "installation-id" under the service named by ORRILO_TEST_KEYCHAIN_SERVICE. Each
 * fixture has its own file-backed keychain inside a throwaway environment and a random service
 * name. setInstallationID returns std::nullopt on success and an error value otherwise.
 * currentInstallationID reads the item back. It makes and stores a new lowercase UUID when nothing
 * is stored or the bytes are not UTF-8, and makes one without storing it when no service is
 * configured.
 */
#include "OrriloSupport/OrriloReleaseTestRemoteHarness.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

using Environment = OrriloReleaseTestConfiguration::Environment;

namespace {

// Anchored at both ends, so braces, uppercase hex or surrounding text make the match fail.
const QRegularExpression
    lowerCaseUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

class RemoteHarness : public ::testing::Test
{
protected:
    OrriloReleaseTestConfiguration withService() const
    {
        // Holds only the service variable, so every other setting stays unset.
        return OrriloReleaseTestConfiguration({{QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE"), service}});
    }
    // Reads the raw bytes straight from the keychain rather than through the harness, so the tests
    // see exactly what was written.
    QByteArray stored() const { return keychain.load(service, QStringLiteral("installation-id")).data; }

    TestEnvironment environment;
    // Members initialise in declaration order, so environment exists before its path is used here.
    const Keychain keychain = Keychain::fileStore(environment.path(QStringLiteral("keychain/items.json")));
    const QString service = QStringLiteral("orrilo.tests.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // An empty environment, so no keychain service is configured.
    const OrriloReleaseTestConfiguration withoutService{Environment{}};
};

} // namespace

TEST_F(RemoteHarness, SettingTrimsTheIdentifierAndReplacesAnEarlierOne)
{
    // Surrounding spaces and the newline are trimmed before storing: "  first-id \n" is stored as
    // "first-id".
    EXPECT_EQ(
        OrriloReleaseTestRemoteHarness::setInstallationID(QStringLiteral("  first-id \n"), withService(), keychain),
        std::nullopt);
    EXPECT_EQ(stored(), QByteArray("first-id"));
    // A second call overwrites the existing item instead of failing on it.
    EXPECT_EQ(OrriloReleaseTestRemoteHarness::setInstallationID(QStringLiteral("second-id"), withService(), keychain),
              std::nullopt);
    EXPECT_EQ(stored(), QByteArray("second-id"));
    EXPECT_EQ(OrriloReleaseTestRemoteHarness::currentInstallationID(withService(), keychain),
              QStringLiteral("second-id"));
}

TEST_F(RemoteHarness, SettingRefusesAMissingServiceAndAnEmptyIdentifier)
{
    const auto missing =
        OrriloReleaseTestRemoteHarness::setInstallationID(QStringLiteral("id"), withoutService, keychain);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->description(),
              QStringLiteral("ORRILO_TEST_KEYCHAIN_SERVICE must be set for release-test remote actions."));

    // Something is stored first, so the next step can show that a refused identifier leaves it
    // untouched.
    ASSERT_EQ(OrriloReleaseTestRemoteHarness::setInstallationID(QStringLiteral("kept"), withService(), keychain),
              std::nullopt);
    const auto empty =
        OrriloReleaseTestRemoteHarness::setInstallationID(QStringLiteral(" \n\t"), withService(), keychain);
    // Tabs and newlines trim to nothing and are refused; the stored "kept" survives.
    EXPECT_EQ(empty, OrriloReleaseTestRemoteHarnessError::emptyInstallationID());
    EXPECT_EQ(stored(), QByteArray("kept"));
}

TEST_F(RemoteHarness, CurrentIdentifierIsMadeWhenNoneOrNoTextIsStored)
{
    // No service: a new identifier every time, stored nowhere.
    const QString a = OrriloReleaseTestRemoteHarness::currentInstallationID(withoutService, keychain);
    const QString b = OrriloReleaseTestRemoteHarness::currentInstallationID(withoutService, keychain);
    // The value is printed when the match fails.
    EXPECT_TRUE(lowerCaseUuid.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);

    // Nothing stored: made once, then read back.
    const QString made = OrriloReleaseTestRemoteHarness::currentInstallationID(withService(), keychain);
    EXPECT_TRUE(lowerCaseUuid.match(made).hasMatch());
    // The new identifier is persisted as UTF-8, so the next call returns the same value.
    EXPECT_EQ(stored(), made.toUtf8());
    EXPECT_EQ(OrriloReleaseTestRemoteHarness::currentInstallationID(withService(), keychain), made);

    // Not UTF-8: replaced by a new identifier.
    ASSERT_EQ(keychain.update(service, QStringLiteral("installation-id"), QByteArray("\xff\xfe", 2)),
              Keychain::success);
    // Undecodable bytes count as nothing usable and are overwritten with a fresh identifier.
    const QString replaced = OrriloReleaseTestRemoteHarness::currentInstallationID(withService(), keychain);
    EXPECT_TRUE(lowerCaseUuid.match(replaced).hasMatch());
    EXPECT_NE(replaced, made);
    EXPECT_EQ(stored(), replaced.toUtf8());

    // Empty: read as it is.
    ASSERT_EQ(keychain.update(service, QStringLiteral("installation-id"), QByteArray()), Keychain::success);
    // An empty item decodes as valid text, so it is returned as an empty string and not replaced.
    EXPECT_EQ(OrriloReleaseTestRemoteHarness::currentInstallationID(withService(), keychain), QString());
}
