#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

class PreferencesDomainStore;

// Typed key-value preferences, one XML property list per domain ("<domain>.plist") under
// $XDG_CONFIG_HOME/Orrilo/Preferences/. Every object for one domain shares one store per process;
// writes are atomic and merge with changes other processes made to the file in the meantime.
class UserDefaults
{
public:
    // The application's own domain: the main bundle's identifier.
    static UserDefaults standard();
    // A named suite; none when the name is refused (empty, a path, or the global domain).
    static std::optional<UserDefaults> suite(const QString& suiteName);
    static bool isAcceptableDomainName(const QString& name);
    static QString preferencesDirectory();

    QString domainName() const;
    QString filePath() const;

    std::optional<QVariant> object(const QString& key) const;
    bool boolForKey(const QString& key) const;
    // Text, or a stored number as its decimal text.
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QByteArray> dataForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;

    // An invalid QVariant removes the key. Returns whether the change reached the file.
    bool set(const QString& key, const QVariant& value);
    bool removeObject(const QString& key);
    // Several keys in one write.
    bool setValues(const QVariantMap& values, const QStringList& removedKeys = {});

    QVariantMap dictionaryRepresentation() const;
    // Re-reads the file; false when the last write failed.
    bool synchronize();

    // Whole domains by name, as the standard defaults offer them.
    std::optional<QVariantMap> persistentDomain(const QString& domainName) const;
    bool setPersistentDomain(const QVariantMap& values, const QString& domainName);
    bool removePersistentDomain(const QString& domainName);

private:
    explicit UserDefaults(std::shared_ptr<PreferencesDomainStore> store);
    static std::shared_ptr<PreferencesDomainStore> storeFor(const QString& domainName);

    std::shared_ptr<PreferencesDomainStore> m_store;
};
