/*
 * Writes release-test diagnostics into the configured folder. update() applies a change to the
 * in-memory state on a private serial queue, stamps it and rewrites state.json whole. record()
 * encodes its events and appends them to events.jsonl in one write. Both block the caller until
 * the queue has run them. The queue exists only when the harness is on and names a diagnostics
 * folder, so each public writer checks isEnabled() first.
 */
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"

#include "OrriloPlatform/Files/AtomicFile.h"
#include "OrriloPlatform/Files/RegularFile.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Runtime/DispatchQueue.h"
#include "OrriloPlatform/Runtime/JSONEncoder.h"
#include "OrriloSupport/OrriloReleaseTestEvent.h"

#include <QDir>
#include <QJsonDocument>

namespace {

// A state is a few hundred bytes.
constexpr qint64 maximumStateFileSize = 1024 * 1024;

// Built once on first use; sorted keys give the same key order for equal states.
const JSONEncoder& encoder()
{
    static const JSONEncoder instance(JSONEncoder::prettyPrinted | JSONEncoder::sortedKeys);
    return instance;
}

} // namespace

OrriloReleaseTestDiagnostics::OrriloReleaseTestDiagnostics(OrriloReleaseTestConfiguration configuration)
    : m_configuration(std::move(configuration))
{
    // Set before any write, so the first state.json carries the run ID.
    m_state.runID = m_configuration.runID();
    // An inactive recorder needs no thread of its own.
    if (isEnabled())
        m_queue = std::make_unique<DispatchQueue>(QStringLiteral("Orrilo.ReleaseTestDiagnostics"));
}

OrriloReleaseTestDiagnostics::~OrriloReleaseTestDiagnostics() = default;

bool OrriloReleaseTestDiagnostics::isEnabled() const
{
    return m_configuration.isEnabled() && m_configuration.diagnosticsDirectory().has_value();
}

// Needs m_queue, which exists only when isEnabled() holds; sync returns only after the work has
// run.
void OrriloReleaseTestDiagnostics::performOnQueue(const std::function<void()>& work) { m_queue->sync(work); }

void OrriloReleaseTestDiagnostics::update(const std::function<void(OrriloReleaseTestState&)>& change)
{
    if (!isEnabled())
        return;
    // The reference captures stay valid because sync blocks until this body finishes.
    performOnQueue([&] {
        change(m_state);
        // Stamped after the change, so any value the change puts here is overwritten.
        m_state.lastUpdatedAt = QDateTime::currentDateTimeUtc();
        persistState();
    });
}

void OrriloReleaseTestDiagnostics::record(const QString& event, const QMap<QString, QString>& metadata)
{
    record(QList<Event>{{event, metadata}});
}

void OrriloReleaseTestDiagnostics::record(const QList<Event>& events)
{
    if (!isEnabled() || events.isEmpty())
        return;
    // The dereference holds because isEnabled() guarantees a diagnostics folder.
    const QString target = *m_configuration.eventsFileURL();
    performOnQueue([&] {
        ensureDirectoryExists();
        // Every event of one call shares this single timestamp.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray text;
        for (const auto& [name, metadata] : events)
            text += encoder().encode(OrriloReleaseTestEvent{now, name, metadata}.toJson()) + '\n';
        // One append per call keeps a batch together and in the order given.
        append(text, target);
    });
}

void OrriloReleaseTestDiagnostics::persistState()
{
    const auto target = m_configuration.stateFileURL();
    if (!target)
        return;
    ensureDirectoryExists();
    // Set at the first persist, so it records the first update rather than construction.
    if (!m_state.launchedAt)
        m_state.launchedAt = QDateTime::currentDateTimeUtc();
    AtomicFile::write(*target, encoder().encode(m_state.toJson()));
}

void OrriloReleaseTestDiagnostics::ensureDirectoryExists()
{
    if (const auto folder = m_configuration.diagnosticsDirectory())
        UserFolder::make(*folder);
}

void OrriloReleaseTestDiagnostics::append(const QByteArray& text, const QString& path)
{
    // Only to a regular file: a FIFO or device in its place must not hold up the caller.
    RegularFile::append(path, text);
}

std::optional<OrriloReleaseTestState> OrriloReleaseTestDiagnostics::loadPersistedState() const
{
    const auto path = m_configuration.stateFileURL();
    if (!path)
        return std::nullopt;
    // Reads with a limit of 1 MiB; a failed read yields none.
    const RegularFile::ReadResult file = RegularFile::read(*path, maximumStateFileSize);
    if (!file)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*file.contents, &error);
    // Malformed JSON or a top level that is not an object yields none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return OrriloReleaseTestState::fromJson(document.object());
}
