#include "OrriloPlatform/Storage/KeychainFileStore.h"

#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/UserFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace KeychainFileStore {
namespace {

// A handful of identifiers; anything much larger is not this store's file.
constexpr qint64 maximumStoreSize = 1024 * 1024;

// Read-modify-write cycles of this process never overlap.
QMutex& storeMutex()
{
    static QMutex mutex;
    return mutex;
}

// Service name -> account -> value in Base64. None when the file exists but cannot be read; a
// damaged file reads as empty.
std::optional<QJsonObject> readItems(const QString& filePath)
{
    const RegularFile::ReadResult file = RegularFile::read(filePath, maximumStoreSize);
    if (!file)
        return file.failure == RegularFile::Failure::missing ? std::optional(QJsonObject()) : std::nullopt;
    return QJsonDocument::fromJson(*file.contents).object();
}

bool writeItems(const QString& filePath, const QJsonObject& items)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!UserFolder::make(folder, 0700))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The owner's only, whatever the umask; synced, since a lost identifier cannot be made again.
    AtomicFile::Options options;
    options.durability = FileDurability::synced;
    options.mode = 0600;
    return AtomicFile::write(filePath, QJsonDocument(items).toJson(QJsonDocument::Compact), options);
}

bool contains(const QJsonObject& items, const QString& service, const QString& account)
{
    return items.value(service).toObject().value(account).isString();
}

// Sets (or, without data, removes) one item and writes the file.
Keychain::OSStatus store(const QString& filePath, QJsonObject items, const QString& service, const QString& account,
                         const std::optional<QByteArray>& data)
{
    QJsonObject accounts = items.value(service).toObject();
    if (data)
        accounts.insert(account, QString::fromLatin1(data->toBase64()));
    else
        accounts.remove(account);
    if (accounts.isEmpty())
        items.remove(service);
    else
        items.insert(service, accounts);
    return writeItems(filePath, items) ? Keychain::success : Keychain::ioError;
}

// Sets (or, without data, removes) an item that must already be there.
Keychain::OSStatus replaceExisting(const QString& filePath, const QString& service, const QString& account,
                                   const std::optional<QByteArray>& data)
{
    QMutexLocker lock(&storeMutex());
    const auto items = readItems(filePath);
    if (!items)
        return Keychain::ioError;
    if (!contains(*items, service, account))
        return Keychain::itemNotFound;
    return store(filePath, *items, service, account, data);
}

} // namespace

Keychain::OSStatus add(const QString& filePath, const QString& service, const QString& account, const QByteArray& data)
{
    QMutexLocker lock(&storeMutex());
    const auto items = readItems(filePath);
    if (!items)
        return Keychain::ioError;
    if (contains(*items, service, account))
        return Keychain::duplicateItem;
    return store(filePath, *items, service, account, data);
}

Keychain::OSStatus update(const QString& filePath, const QString& service, const QString& account,
                          const QByteArray& data)
{
    return replaceExisting(filePath, service, account, data);
}

Keychain::LoadResult load(const QString& filePath, const QString& service, const QString& account)
{
    QMutexLocker lock(&storeMutex());
    const auto items = readItems(filePath);
    if (!items)
        return {Keychain::ioError, {}};
    if (!contains(*items, service, account))
        return {Keychain::itemNotFound, {}};
    const QString encoded = items->value(service).toObject().value(account).toString();
    return {Keychain::success, QByteArray::fromBase64(encoded.toLatin1())};
}

Keychain::OSStatus remove(const QString& filePath, const QString& service, const QString& account)
{
    return replaceExisting(filePath, service, account, std::nullopt);
}

} // namespace KeychainFileStore
