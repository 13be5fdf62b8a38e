#pragma once

#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestState.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DispatchQueue;

// Writes the diagnostics files of a release-test run: "state.json" after every change and one
// record per event in "events.jsonl". Inactive (every call returns at once) unless the harness is
// on and names a diagnostics folder. Calls wait until their write is done; a call made from inside
// an update body runs inline. Failures are swallowed: the files are for the test driver only.
class OrriloReleaseTestDiagnostics
{
public:
    explicit OrriloReleaseTestDiagnostics(OrriloReleaseTestConfiguration configuration);
    ~OrriloReleaseTestDiagnostics();

    // The application's recorder, which the application composes at first use; it lives until the
    // process ends.
    static OrriloReleaseTestDiagnostics& shared();

    bool isEnabled() const;
    void update(const std::function<void(OrriloReleaseTestState&)>& change);
    void record(const QString& event, const QMap<QString, QString>& metadata = {});
    using Event = std::pair<QString, QMap<QString, QString>>;
    // Records the events in this order, with one trip to the writer.
    void record(const QList<Event>& events);
    // The state last written to "state.json", for test drivers.
    std::optional<OrriloReleaseTestState> loadPersistedState() const;

private:
    void performOnQueue(const std::function<void()>& work);
    void persistState();
    void ensureDirectoryExists();
    void append(const QByteArray& text, const QString& path);

    const OrriloReleaseTestConfiguration m_configuration;
    std::unique_ptr<DispatchQueue> m_queue;
    OrriloReleaseTestState m_state;
};
