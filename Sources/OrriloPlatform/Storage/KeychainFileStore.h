#pragma once

#include "OrriloPlatform/Storage/Keychain.h"

// The Keychain operations on one JSON file readable by its owner only (folder 0700, file 0600),
// rewritten atomically on every change.
namespace KeychainFileStore {

Keychain::OSStatus add(const QString& filePath, const QString& service, const QString& account, const QByteArray& data);
Keychain::OSStatus update(const QString& filePath, const QString& service, const QString& account,
                          const QByteArray& data);
Keychain::LoadResult load(const QString& filePath, const QString& service, const QString& account);
Keychain::OSStatus remove(const QString& filePath, const QString& service, const QString& account);

} // namespace KeychainFileStore
