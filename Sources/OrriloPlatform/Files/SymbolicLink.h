#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Links read and made byte for byte: a relative target stays relative.
namespace SymbolicLink {

// What the link at `path` holds; none when there is no link.
std::optional<QByteArray> target(const QString& path);
// Makes a link at `path`, which must be free, holding `target`.
bool create(const QByteArray& target, const QString& path);

} // namespace SymbolicLink
