/*
 * Keeps each preferences domain as an XML property list file below the XDG config folder and
 * serves reads and writes of it to UserDefaults handles. storeFor gives every handle for the same
 * file path the one PreferencesDomainStore in a process-wide registry, which holds the values in
 * memory under its mutex. Store operations reread the file when its stat stamp has changed, so
 * changes by other processes show up. Each change is written at once through AtomicFile, and the
 * new stamp is then recorded. A file that cannot be parsed is renamed aside before the next write
 * replaces it.
 */
#include "OrriloPlatform/Storage/UserDefaults.h"

#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Runtime/SystemLog.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Storage/PropertyListSerialization.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Far above any real preferences file; a larger one is not read into memory.
constexpr qint64 maximumPreferencesFileSize = 4 * 1024 * 1024;

// Identifies one version of the file: a new file renamed into place changes device or inode, and
// an edit in place changes size or modification time. A missing file gives an all-default stamp,
// so two missing stamps compare equal.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    static FileStamp of(const QString& path)
    {
        FileStamp stamp;
        struct stat info
        {};
        // stat follows symbolic links, so the stamp describes the file a link points to.
        if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
            stamp.exists = true;
            stamp.device = info.st_dev;
            stamp.inode = info.st_ino;
            stamp.size = info.st_size;
            stamp.modifiedSeconds = info.st_mtim.tv_sec;
            stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
        }
        return stamp;
    }

    bool operator==(const FileStamp&) const = default;
};

// Uses lstat, so a dangling symbolic link still counts as a taken name.
bool existsAt(const QString& path)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// "<name>.unreadable-<UTC time>", with a counter when that name is taken.
QString asideName(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString candidate = base;
    // When base and base-2 are both taken, the loop tries base-3 and returns it if it is free.
    for (int counter = 2; existsAt(candidate); ++counter)
        candidate = base + QLatin1Char('-') + QString::number(counter);
    return candidate;
}

// An empty or relative value is ignored; for example, XDG_CONFIG_HOME=conf falls back to the home
// folder plus fallbackBelowHome.
QString xdgFolder(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

} // namespace

// The in-memory copy of one domain's file, shared by every UserDefaults object for that domain.
class PreferencesDomainStore
{
public:
    // Created only by UserDefaults::storeFor, one per file path. The file is read lazily, at the
    // first call that refreshes.
    PreferencesDomainStore(QString domain, QString path) : m_domain(std::move(domain)), m_path(std::move(path)) {}

    const QString& domain() const { return m_domain; }
    const QString& path() const { return m_path; }

    // Every public method takes m_mutex, and all but removeFile refresh from disk first, so each
    // sees the file's current content.
    QVariantMap snapshot()
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        return m_values;
    }

    std::optional<QVariant> value(const QString& key)
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        auto it = m_values.constFind(key);
        if (it == m_values.cend())
            return std::nullopt;
        return *it;
    }

    // An invalid QVariant in values removes its key, as do removedKeys; these are applied after
    // values and win over them. Values are normalized so that both the comparison with before and
    // later reads match what read() gives back.
    bool apply(const QVariantMap& values, const QStringList& removedKeys)
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        const QVariantMap before = m_values;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.value().isValid())
                m_values.insert(it.key(), PropertyListSerialization::normalized(it.value()));
            else
                m_values.remove(it.key());
        }
        for (const QString& key : removedKeys)
            m_values.remove(key);
        // The file holds all of it already: each write is synced to the disk, and a launch sets
        // every setting to what it read.
        if (m_values == before && m_stamp.exists && !m_unreadable && m_lastWriteSucceeded)
            return true;
        // Also reached when nothing changed but the file is missing, unreadable or failed its last
        // write, so setting the same values creates the file or retries the write.
        return writeLocked();
    }

    // Discards whatever the domain held and writes exactly values.
    bool replaceAll(const QVariantMap& values)
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked(); // learns whether the file in place is unreadable
        m_values = PropertyListSerialization::normalized(values).toMap();
        return writeLocked();
    }

    // Does not refresh first: it empties the values and deletes the file. The stamp then is that
    // of a missing file, so later refreshes keep the empty values until some file appears.
    bool removeFile()
    {
        QMutexLocker lock(&m_mutex);
        m_values.clear();
        if (QFile::exists(m_path) && !QFile::remove(m_path)) {
            SystemLog::log(QStringLiteral("Failed to remove preferences %1").arg(m_path));
            m_lastWriteSucceeded = false;
            return false;
        }
        m_stamp = FileStamp::of(m_path);
        m_lastWriteSucceeded = true;
        return true;
    }

    // Writes nothing; it reloads changes from disk and reports whether the last write or removal
    // succeeded.
    bool synchronize()
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        return m_lastWriteSucceeded;
    }

private:
    // Picks up changes that another process (or a person) made to the file.
    void refreshLocked()
    {
        // The first call always reads, because m_loaded is still false. After that, only a changed
        // stamp causes a reread, which replaces every in-memory value.
        const FileStamp stamp = FileStamp::of(m_path);
        if (m_loaded && stamp == m_stamp)
            return;
        m_loaded = true;
        m_stamp = stamp;
        m_unreadable = false;
        m_values.clear();
        const RegularFile::ReadResult file = RegularFile::read(m_path, maximumPreferencesFileSize);
        if (!file) {
            // A missing file is an empty domain, not an unreadable one.
            if (file.failure == RegularFile::Failure::missing)
                return;
            SystemLog::log(QStringLiteral("Failed to read preferences %1: %2").arg(m_path, file.errorDescription));
            // A folder in the file's place holds no preferences: writes fail until it is gone.
            m_unreadable = !QFileInfo(m_path).isDir();
            return;
        }
        QString error;
        const auto root = PropertyListSerialization::read(*file.contents, &error);
        // Well-formed XML whose root is an array or a single value is treated as unreadable too.
        if (!root || root->typeId() != QMetaType::QVariantMap) {
            SystemLog::log(QStringLiteral("Failed to read preferences %1: %2")
                               .arg(m_path, root ? QStringLiteral("the root is not a dictionary") : error));
            m_unreadable = true;
            return;
        }
        m_values = root->toMap();
    }

    // A file that could not be read may hold what the user cares about: it is kept under another
    // name rather than overwritten.
    bool moveUnreadableFileAsideLocked()
    {
        // Moves only the file that the refresh judged unreadable; if the path has changed since
        // then, nothing is moved and the write goes ahead.
        if (!m_unreadable || !(FileStamp::of(m_path) == m_stamp))
            return true;
        const QString aside = asideName(m_path);
        // If the rename fails, the write is refused, so the unreadable file is not overwritten.
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0) {
            SystemLog::log(QStringLiteral("Failed to move unreadable preferences %1 aside: %2")
                               .arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        SystemLog::log(QStringLiteral("Moved unreadable preferences %1 aside to %2").arg(m_path, aside));
        m_unreadable = false;
        return true;
    }

    bool writeLocked()
    {
        if (!moveUnreadableFileAsideLocked()) {
            m_lastWriteSucceeded = false;
            return false;
        }
        // An empty result stands for values that could not be serialized, and nothing reaches the
        // disk.
        const QByteArray contents = PropertyListSerialization::write(m_values);
        if (contents.isEmpty()) {
            SystemLog::log(
                QStringLiteral("Failed to write preferences %1: a value is nested too deeply or is not valid text")
                    .arg(m_path));
            m_lastWriteSucceeded = false;
            return false;
        }
        const QString folder = QFileInfo(m_path).absolutePath();
        // The preferences folder may not exist yet at a first write.
        if (!UserFolder::make(folder)) {
            SystemLog::log(QStringLiteral("Failed to write preferences %1: cannot create %2").arg(m_path, folder));
            m_lastWriteSucceeded = false;
            return false;
        }
        QString error;
        if (!AtomicFile::write(m_path, contents, {}, &error)) {
            SystemLog::log(QStringLiteral("Failed to write preferences %1: %2").arg(m_path, error));
            m_lastWriteSucceeded = false;
            // Forget the unwritten change at the next read only if the file moves on.
            return false;
        }
        // Records the stamp of the file just written, so the next refresh does not reread this
        // process's own write.
        m_stamp = FileStamp::of(m_path);
        m_lastWriteSucceeded = true;
        return true;
    }

    const QString m_domain;
    const QString m_path;
    QMutex m_mutex;
    // The values as last read, or as last changed here, whether or not that change reached the
    // disk.
    QVariantMap m_values;
    // Stamp of the file that m_values came from or was written to; every refresh compares against
    // it.
    FileStamp m_stamp;
    bool m_loaded = false;
    // The file at m_stamp exists but could not be read.
    bool m_unreadable = false;
    // Starts true, so synchronize() reports success before any write has happened.
    bool m_lastWriteSucceeded = true;
};

// Handles only share a store, so copies of a UserDefaults all reach the same values.
UserDefaults::UserDefaults(std::shared_ptr<PreferencesDomainStore> store) : m_store(std::move(store)) {}

// For example, with XDG_CONFIG_HOME unset and home /home/u, gives
// /home/u/.config/Orrilo/Preferences. The environment is read on each call.
QString UserDefaults::preferencesDirectory()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Orrilo/Preferences");
}

// Keeps the file name a single component inside the preferences folder: it may not be empty, "."
// or "..", and may not hold a slash or NUL. NSGlobalDomain is refused as well.
bool UserDefaults::isAcceptableDomainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    return name != QLatin1String("NSGlobalDomain");
}

// Keyed by the full path, so a changed XDG_CONFIG_HOME gives a different store. Entries are never
// removed, so each path keeps one cache and one mutex for every handle that is made for it.
std::shared_ptr<PreferencesDomainStore> UserDefaults::storeFor(const QString& domainName)
{
    static QMutex registryMutex;
    static QHash<QString, std::shared_ptr<PreferencesDomainStore>> registry;
    const QString path = preferencesDirectory() + QLatin1Char('/') + domainName + QStringLiteral(".plist");
    QMutexLocker lock(&registryMutex);
    auto& store = registry[path];
    if (!store)
        store = std::make_shared<PreferencesDomainStore>(domainName, path);
    return store;
}

// Falls back to the executable name when the bundle identifier is not acceptable, for example when
// it is empty.
UserDefaults UserDefaults::standard()
{
    QString domain = MainBundle::main().bundleIdentifier();
    if (!isAcceptableDomainName(domain))
        domain = MainBundle::main().executableName();
    return UserDefaults(storeFor(domain));
}

// Gives nullopt for any name that isAcceptableDomainName refuses.
std::optional<UserDefaults> UserDefaults::suite(const QString& suiteName)
{
    if (!isAcceptableDomainName(suiteName))
        return std::nullopt;
    return UserDefaults(storeFor(suiteName));
}

QString UserDefaults::domainName() const { return m_store->domain(); }
QString UserDefaults::filePath() const { return m_store->path(); }

std::optional<QVariant> UserDefaults::object(const QString& key) const { return m_store->value(key); }

// Strings are trimmed and lowercased: "YES" and " true " give true, and "2" gives true through
// toLongLong. "no" and "1.5" give false because neither parses as an integer. Data, dates, arrays
// and dictionaries give false.
bool UserDefaults::boolForKey(const QString& key) const
{
    const auto value = object(key);
    if (!value)
        return false;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::LongLong:
        return value->toLongLong() != 0;
    case QMetaType::Double:
        return value->toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value->toString().trimmed().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toLongLong() != 0;
    }
    default:
        return false;
    }
}

// Numbers and booleans turn into text: true gives "1", and 0.1 gives "0.1" in the shortest
// round-trip form. Any other type gives nullopt.
std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::QString:
        return value->toString();
    case QMetaType::Bool:
        return value->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value->toLongLong());
    case QMetaType::Double:
        return QString::number(value->toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

// Only stored data qualifies; a string is not converted.
std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const auto value = object(key);
    if (!value || value->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value->toByteArray();
}

// A string is trimmed and parsed as an integer: " 42 " gives 42, while "4.2" gives 0. A missing
// key or any other type gives 0.
qint64 UserDefaults::integerForKey(const QString& key) const
{
    const auto value = object(key);
    if (!value)
        return 0;
    switch (value->typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value->toLongLong();
    case QMetaType::QString:
        return value->toString().trimmed().toLongLong();
    default:
        return 0;
    }
}

// true gives 1.0, " 2.5 " gives 2.5, and text that does not parse gives 0.0.
double UserDefaults::doubleForKey(const QString& key) const
{
    const auto value = object(key);
    if (!value)
        return 0.0;
    switch (value->typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value->toDouble();
    case QMetaType::QString:
        return value->toString().trimmed().toDouble();
    default:
        return 0.0;
    }
}

// An invalid QVariant removes the key instead of storing it.
bool UserDefaults::set(const QString& key, const QVariant& value) { return m_store->apply({{key, value}}, {}); }

bool UserDefaults::removeObject(const QString& key) { return m_store->apply({}, {key}); }

bool UserDefaults::setValues(const QVariantMap& values, const QStringList& removedKeys)
{
    return m_store->apply(values, removedKeys);
}

QVariantMap UserDefaults::dictionaryRepresentation() const { return m_store->snapshot(); }

bool UserDefaults::synchronize() { return m_store->synchronize(); }

// Gives nullopt when the name is refused or no file exists for the domain. An unreadable file
// yields an empty map.
std::optional<QVariantMap> UserDefaults::persistentDomain(const QString& domainName) const
{
    if (!isAcceptableDomainName(domainName))
        return std::nullopt;
    auto store = storeFor(domainName);
    if (!QFile::exists(store->path()))
        return std::nullopt;
    return store->snapshot();
}

// Replaces the whole domain with values and writes it at once.
bool UserDefaults::setPersistentDomain(const QVariantMap& values, const QString& domainName)
{
    if (!isAcceptableDomainName(domainName))
        return false;
    return storeFor(domainName)->replaceAll(values);
}

// Deletes the domain's file and empties its shared store, so every other handle to that domain
// sees no values either.
bool UserDefaults::removePersistentDomain(const QString& domainName)
{
    if (!isAcceptableDomainName(domainName))
        return false;
    return storeFor(domainName)->removeFile();
}
