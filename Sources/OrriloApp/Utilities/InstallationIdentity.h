#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The identifier of this installation: a random UUID in lower case, made at first need and kept
// where the caller's storage keeps it.
namespace InstallationIdentity {

// Where the identifier is kept: what is stored (none when nothing is), and storing new bytes. A
// failed store is ignored: the next call simply makes another identifier.
struct Storage
{
    std::function<std::optional<QByteArray>()> load;
    std::function<void(const QByteArray&)> save;
};

// The account under which the identifier is kept.
QString account();

// The stored identifier, made and stored first when there is none (or what is stored is not UTF-8).
// Reads the storage on every call.
QString current(const Storage& storage);

} // namespace InstallationIdentity
