#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Generic-password items, one per (service, account). The user's Secret Service keeps them where one
// answers on the session bus; otherwise a per-user file store does, so values still survive a
// restart. Every operation answers with a status code:
//   success          0
//   itemNotFound     -25300  no item for that service and account
//   duplicateItem    -25299  add found an item already there
//   notAvailable     -25291  the Secret Service failed or went away
//   authFailed       -25293  the item or its collection is locked
//   ioError          -36     the file store could not be read or written
// Nothing here prompts the user or logs. Callable from any thread.
class Keychain
{
public:
    using OSStatus = qint32;
    static constexpr OSStatus success = 0;
    static constexpr OSStatus itemNotFound = -25300;
    static constexpr OSStatus duplicateItem = -25299;
    static constexpr OSStatus notAvailable = -25291;
    static constexpr OSStatus authFailed = -25293;
    static constexpr OSStatus ioError = -36;

    enum class Backend { secretService, fileStore };

    struct LoadResult
    {
        OSStatus status = itemNotFound;
        QByteArray data;
    };

    // The Secret Service when it answers (asked once per process), else the default file store.
    static Keychain standard();
    static Keychain secretService();
    static Keychain fileStore(const QString& filePath);
    // $XDG_DATA_HOME/orrilo-keychain/generic-passwords.json
    static QString defaultFileStorePath();
    // Whether a Secret Service answers on the session bus (or the bus at the given address) within a
    // few seconds; starts an activatable one.
    static bool secretServiceAnswers(const std::optional<QString>& sessionBusAddress = std::nullopt);

    Backend backend() const { return m_backend; }
    QString filePath() const { return m_filePath; }

    OSStatus add(const QString& service, const QString& account, const QByteArray& data) const;
    // Replaces the value of the existing item in place, keeping its other attributes.
    OSStatus update(const QString& service, const QString& account, const QByteArray& data) const;
    LoadResult load(const QString& service, const QString& account) const;
    OSStatus remove(const QString& service, const QString& account) const;

private:
    Keychain(Backend backend, QString filePath);

    Backend m_backend;
    QString m_filePath;
};
