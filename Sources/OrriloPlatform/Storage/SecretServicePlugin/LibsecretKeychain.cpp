/*
 * Stores and fetches secrets in the freedesktop Secret Service through libsecret's synchronous
 * calls, keyed by a service and an account attribute. Each of add, update, load and remove first
 * builds a Matches object. Matches opens a session with the service and searches for items
 * carrying both attributes; the function then acts on what was found or returns that status. GLib
 * errors become Keychain status codes in statusFor: a locked-error becomes authFailed and any
 * other error becomes notAvailable. Nothing is unlocked or created through a prompt, so a locked
 * keychain answers authFailed at once; answers() separately checks that a Secret Service responds
 * on a session bus.
 */
#include "OrriloPlatform/Storage/SecretServicePlugin/LibsecretKeychain.h"

// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace LibsecretKeychain {
namespace {

// Built once, on first use, as a function-local static; value{} zeroes the rest of the attributes
// array, and that zeroed entry ends the list for libsecret.
const SecretSchema* schema()
{
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = "org.freedesktop.Secret.Generic";
        // Items match by their attributes alone, whichever tool stored them.
        value.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        value.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return &schema;
}

// Takes ownership of error and frees it. A null error does not match the locked error, so it gives
// notAvailable.
Keychain::OSStatus statusFor(GError* error)
{
    const bool locked = g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
    g_clear_error(&error);
    return locked ? Keychain::authFailed : Keychain::notAvailable;
}

// The table owns its keys and values and frees them with g_free, so each string is duplicated; the
// UTF-8 temporaries only need to outlive g_strdup. Callers release the table with
// g_hash_table_unref.
GHashTable* attributesFor(const QString& service, const QString& account)
{
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    return attributes;
}

// Marked as arbitrary bytes, so the data need not be text. Callers release it with
// secret_value_unref.
SecretValue* valueFor(const QByteArray& data)
{
    return secret_value_new(data.constData(), data.size(), "application/octet-stream");
}

// The items of one service and account, with their secrets where they are unlocked. Never unlocks:
// that would raise a prompt and wait for a person.
class Matches
{
public:
    // m_status ends as success when at least one item matched and itemNotFound when the search
    // returned an empty list; otherwise it holds the mapped error. With SECRET_SEARCH_ALL every
    // match is kept, not only the first.
    Matches(const QString& service, const QString& account)
    {
        GError* error = nullptr;
        // A failure here leaves m_service null, which the destructor checks.
        m_service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (!m_service) {
            m_status = statusFor(error);
            return;
        }
        GHashTable* attributes = attributesFor(service, account);
        m_items = secret_service_search_sync(m_service, schema(), attributes,
                                             SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
                                             &error);
        g_hash_table_unref(attributes);
        if (error)
            m_status = statusFor(error);
        else
            m_status = m_items ? Keychain::success : Keychain::itemNotFound;
    }
    // Releases each found item and the service; because copying is deleted, each is freed once.
    ~Matches()
    {
        g_list_free_full(m_items, g_object_unref);
        if (m_service)
            g_object_unref(m_service);
    }
    Matches(const Matches&) = delete;
    Matches& operator=(const Matches&) = delete;

    Keychain::OSStatus status() const { return m_status; }
    SecretService* service() const { return m_service; }
    GList* items() const { return m_items; }

private:
    SecretService* m_service = nullptr;
    GList* m_items = nullptr;
    Keychain::OSStatus m_status = Keychain::notAvailable;
};

} // namespace

// With an address, opens a private connection; otherwise it takes the process-wide shared session
// bus. Only the private one is closed at the end. The shared one is just unreferenced, because
// other code in the process may be using it.
bool answers(const std::optional<QString>& sessionBusAddress)
{
    GError* error = nullptr;
    GDBusConnection* bus = nullptr;
    if (sessionBusAddress) {
        // Without these flags GDBus would neither authenticate nor register with the bus, so calls
        // to a well-known name such as org.freedesktop.secrets would not be routed.
        const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        bus = g_dbus_connection_new_for_address_sync(sessionBusAddress->toUtf8().constData(), flags, nullptr, nullptr,
                                                     &error);
    } else {
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    }
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // Any Secret Service answers this; an activatable one is started by the call. The wait is
    // bounded so that a bus without a working service costs only a moment.
    const int timeoutMilliseconds = 5000;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), nullptr, G_DBUS_CALL_FLAGS_NONE,
        timeoutMilliseconds, nullptr, &error);
    // Any reply counts as an answer; an unowned name, an error reply or the timeout give false.
    const bool answered = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_clear_error(&error);
    if (sessionBusAddress)
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answered;
}

// Refuses a second item for the same service and account with duplicateItem; a search error is
// passed on as it is.
Keychain::OSStatus add(const QString& service, const QString& account, const QByteArray& data)
{
    const Matches matches(service, account);
    if (matches.status() == Keychain::success)
        return Keychain::duplicateItem;
    if (matches.status() != Keychain::itemNotFound)
        return matches.status();

    // The default collection as it is: making a missing one, or unlocking it, would need a prompt.
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(matches.service(), SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    if (!collection)
        return error ? statusFor(error) : Keychain::notAvailable;
    if (secret_collection_get_locked(collection)) {
        g_object_unref(collection);
        return Keychain::authFailed;
    }
    GHashTable* attributes = attributesFor(service, account);
    SecretValue* value = valueFor(data);
    // For example, account "me" and service "sync" give the label "me (sync)".
    const QByteArray label = QStringLiteral("%1 (%2)").arg(account, service).toUtf8();
    SecretItem* item = secret_item_create_sync(collection, schema(), attributes, label.constData(), value,
                                               SECRET_ITEM_CREATE_NONE, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    g_object_unref(collection);
    if (!item)
        return statusFor(error);
    g_object_unref(item);
    return Keychain::success;
}

// Writes the new secret into every matching item and stops at the first one that is locked or
// fails. Items handled before that one keep the new secret.
Keychain::OSStatus update(const QString& service, const QString& account, const QByteArray& data)
{
    const Matches matches(service, account);
    if (matches.status() != Keychain::success)
        return matches.status();
    SecretValue* value = valueFor(data);
    Keychain::OSStatus status = Keychain::success;
    for (GList* node = matches.items(); node && status == Keychain::success; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        GError* error = nullptr;
        if (secret_item_get_locked(item))
            status = Keychain::authFailed;
        else if (!secret_item_set_secret_sync(item, value, nullptr, &error))
            status = statusFor(error);
    }
    secret_value_unref(value);
    return status;
}

// Reads only the first match. A locked item, or one whose secret the search did not load, gives
// authFailed.
Keychain::LoadResult load(const QString& service, const QString& account)
{
    const Matches matches(service, account);
    if (matches.status() != Keychain::success)
        return {matches.status(), {}};
    auto* item = static_cast<SecretItem*>(matches.items()->data);
    SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
    if (!value)
        return {Keychain::authFailed, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    Keychain::LoadResult result{Keychain::success, QByteArray(bytes, qsizetype(length))};
    secret_value_unref(value);
    return result;
}

// Deletes matching items in list order and returns at the first failure; items already deleted
// stay gone.
Keychain::OSStatus remove(const QString& service, const QString& account)
{
    const Matches matches(service, account);
    if (matches.status() != Keychain::success)
        return matches.status();
    for (GList* node = matches.items(); node; node = node->next) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &error))
            return statusFor(error);
    }
    return Keychain::success;
}

} // namespace LibsecretKeychain
