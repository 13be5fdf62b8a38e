/*
 * Loads the stored identifier and returns it when it decodes as UTF-8; otherwise makes a new UUID,
 * saves it and returns it.
 */
#include "Utilities/InstallationIdentity.h"

#include <QStringDecoder>
#include <QUuid>

namespace InstallationIdentity {
namespace {

std::optional<QString> utf8Text(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    // Bytes that are not valid UTF-8 count as nothing stored, so a new identifier replaces them.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString account() { return QStringLiteral("installation-id"); }

QString current(const Storage& storage)
{
    if (const auto stored = storage.load()) {
        if (const auto text = utf8Text(*stored))
            return *text;
    }
    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The save's outcome is not checked; the new identifier is returned either way.
    storage.save(identifier.toUtf8());
    return identifier;
}

} // namespace InstallationIdentity
