/*
 * Tests OrriloReleaseTestDiagnostics, a recorder that acts only when its configuration names a
 * diagnostics folder. update runs a change on an OrriloReleaseTestState and writes the whole state
 * to state.json, record appends JSON event objects to events.jsonl, and loadPersistedState reads
 * state.json back. The cases cover creating the folder, replacing the state while appending
 * events, and calls nested inside an update. They also cover files of the wrong form, and event or
 * state paths that are a FIFO or a link to a device, which must not hold up the caller.
 */
#include "HostileFiles.h"
#include "JsonStream.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Gives each test a recorder with the fixed run ID run-9, which the written state carries.
OrriloReleaseTestConfiguration configurationWithDiagnostics(const QString& folder)
{
    return OrriloReleaseTestConfiguration({{QStringLiteral("ORRILO_TEST_DIAGNOSTICS_DIR"), folder},
                                           {QStringLiteral("ORRILO_TEST_RUN_ID"), QStringLiteral("run-9")}});
}

} // namespace

TEST(OrriloReleaseTestDiagnostics, DoesNothingWithoutADiagnosticsFolder)
{
    TestEnvironment environment;
    // An empty configuration and one turned on only by ORRILO_INTERNAL_TESTING both give a
    // disabled recorder. Without the folder, update does not even run its body and nothing is
    // loaded.
    for (const auto& configuration :
         {OrriloReleaseTestConfiguration({}),
          OrriloReleaseTestConfiguration({{QStringLiteral("ORRILO_INTERNAL_TESTING"), QStringLiteral("1")}})}) {
        OrriloReleaseTestDiagnostics recorder(configuration);
        EXPECT_FALSE(recorder.isEnabled());
        bool bodyRan = false;
        recorder.update([&](OrriloReleaseTestState&) { bodyRan = true; });
        recorder.record(QStringLiteral("ignored"));
        EXPECT_FALSE(bodyRan);
        EXPECT_FALSE(recorder.loadPersistedState().has_value());
    }
}

TEST(OrriloReleaseTestDiagnostics, WritesTheStateIntoANewFolderWithItsDates)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("deep/diagnostics"));
    OrriloReleaseTestDiagnostics recorder(configurationWithDiagnostics(folder));
    ASSERT_TRUE(recorder.isEnabled());
    // The folder, two levels deep, does not exist until the first update writes into it.
    EXPECT_FALSE(QFileInfo::exists(folder));

    recorder.update([](OrriloReleaseTestState& state) { state.screenshotCount = 2; });
    const QByteArray written = readFile(folder + QStringLiteral("/state.json"));
    // state.json ends without a newline, unlike the events file.
    EXPECT_FALSE(written.endsWith('\n'));
    const auto state = recorder.loadPersistedState();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->runID, QStringLiteral("run-9"));
    EXPECT_EQ(state->screenshotCount, 2);
    ASSERT_TRUE(state->launchedAt.has_value());
    ASSERT_TRUE(state->lastUpdatedAt.has_value());
    EXPECT_LE(qAbs(state->lastUpdatedAt->secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST(OrriloReleaseTestDiagnostics, ReplacesAnEarlierStateButKeepsEarlierEvents)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("diag"));
    // The old state held a count of 7, yet after an update that only sets the version the count is
    // 0. update starts from a fresh state rather than the file's.
    writeFile(folder + QStringLiteral("/state.json"), "{\"runID\":\"old\",\"screenshotCount\":7}");
    // The earlier event spans several lines, since the events are read as a stream of objects
    // rather than one per line.
    writeFile(
        folder + QStringLiteral("/events.jsonl"),
        "{\n  \"metadata\" : {\n\n  },\n  \"name\" : \"earlier\",\n  \"timestamp\" : \"2026-01-01T00:00:00Z\"\n}\n");
    OrriloReleaseTestDiagnostics recorder(configurationWithDiagnostics(folder));

    recorder.update([](OrriloReleaseTestState& state) { state.appVersion = QStringLiteral("2.0"); });
    const auto state = recorder.loadPersistedState();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->screenshotCount, 0);
    EXPECT_EQ(state->appVersion, QStringLiteral("2.0"));

    // Traced at the end: metadata keys are written sorted, a before z, each on its own indented
    // line, with the slash escaped as \/.
    recorder.record(QStringLiteral("first"),
                    {{QStringLiteral("z"), QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("/x")}});
    recorder.record(QStringLiteral("second"));
    // Several at once land in their order, after the earlier ones; none is nothing to write.
    recorder.record(
        {{QStringLiteral("third"), {}}, {QStringLiteral("fourth"), {{QStringLiteral("k"), QStringLiteral("v")}}}});
    // An empty list adds nothing, so the file holds 1 earlier record plus 4 new ones.
    recorder.record(QList<OrriloReleaseTestDiagnostics::Event>{});
    const QByteArray events = readFile(folder + QStringLiteral("/events.jsonl"));
    const QList<QJsonObject> records = parseJsonObjectStream(events);
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[3].value(QStringLiteral("name")).toString(), QStringLiteral("third"));
    EXPECT_EQ(records[4].value(QStringLiteral("name")).toString(), QStringLiteral("fourth"));
    EXPECT_EQ(records[4].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("k")).toString(),
              QStringLiteral("v"));
    EXPECT_EQ(records[0].value(QStringLiteral("name")).toString(), QStringLiteral("earlier"));
    EXPECT_EQ(records[1].value(QStringLiteral("name")).toString(), QStringLiteral("first"));
    EXPECT_EQ(records[1].value(QStringLiteral("metadata")).toObject().value(QStringLiteral("a")).toString(),
              QStringLiteral("/x"));
    EXPECT_EQ(records[2].value(QStringLiteral("name")).toString(), QStringLiteral("second"));
    // An event recorded without metadata still gets an empty metadata object.
    EXPECT_TRUE(records[2].value(QStringLiteral("metadata")).isObject());
    EXPECT_TRUE(events.contains(
        "{\n  \"metadata\" : {\n    \"a\" : \"\\/x\",\n    \"z\" : \"1\"\n  },\n  \"name\" : \"first\",\n"));
    EXPECT_TRUE(events.endsWith("}\n"));
}

TEST(OrriloReleaseTestDiagnostics, CallsFromInsideAnUpdateRunInlineAndInOrder)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("diag"));
    OrriloReleaseTestDiagnostics recorder(configurationWithDiagnostics(folder));
    QByteArray stateWhenEventWritten;
    recorder.update([&](OrriloReleaseTestState& state) {
        state.screenshotCount = 1;
        recorder.record(QStringLiteral("inside"));
        stateWhenEventWritten = readFile(folder + QStringLiteral("/state.json"));
        // The nested update's change survives the outer write: the loaded state has both the count
        // of 1 and the visible status item.
        recorder.update([](OrriloReleaseTestState& inner) { inner.statusItemVisible = true; });
    });
    // The event was appended before the outer update wrote the state.
    EXPECT_TRUE(stateWhenEventWritten.isEmpty());
    EXPECT_EQ(parseJsonObjectStream(readFile(folder + QStringLiteral("/events.jsonl"))).size(), 1);
    const auto state = recorder.loadPersistedState();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->screenshotCount, 1);
    EXPECT_TRUE(state->statusItemVisible);
}

TEST(OrriloReleaseTestDiagnostics, LoadsNothingFromAFileOfAnotherForm)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("diag"));
    OrriloReleaseTestDiagnostics recorder(configurationWithDiagnostics(folder));
    EXPECT_FALSE(recorder.loadPersistedState().has_value());
    // A missing file and a JSON array both load nothing; only an object is read.
    writeFile(folder + QStringLiteral("/state.json"), "[1, 2]");
    EXPECT_FALSE(recorder.loadPersistedState().has_value());
}

TEST(OrriloReleaseTestDiagnostics, AnEventsFileThatIsNoRegularFileNeverHoldsUpTheCaller)
{
    TestEnvironment environment;
    const QString folder = environment.path(QStringLiteral("diag"));
    QDir().mkpath(folder);
    const QString events = folder + QStringLiteral("/events.jsonl");
    OrriloReleaseTestDiagnostics recorder(configurationWithDiagnostics(folder));
    for (const auto& make : {std::function<void()>([&] { HostileFiles::fifo(events); }),
                             std::function<void()>([&] { HostileFiles::linkToDevZero(events); })}) {
        // Removed first so that each kind of file replaces the one before it at the events path.
        QFile::remove(events);
        make();
        EXPECT_TRUE(
            HostileFiles::returnsWithoutBlocking([&] { recorder.record(QStringLiteral("app_launched")); }, {events}));
    }
    // A state file of another kind is not read either.
    QFile::remove(folder + QStringLiteral("/state.json"));
    HostileFiles::fifo(folder + QStringLiteral("/state.json"));
    std::optional<OrriloReleaseTestState> state;
    EXPECT_TRUE(HostileFiles::returnsWithoutBlocking([&] { state = recorder.loadPersistedState(); },
                                                     {folder + QStringLiteral("/state.json")}));
    // A FIFO in place of state.json gives no state.
    EXPECT_FALSE(state.has_value());
}
