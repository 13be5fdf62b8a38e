/*
 * Starts the app on a screenshot folder of its own, hands it awkward files through requestIngest
 * (a HEIC, a FIFO and a PDF whose page takes minutes to draw), and checks which libraries it maps
 * and which child processes it leaves behind. HostileFixture holds the environment, the folder and
 * the app. start() must run before waitForConsumed, which waits for the app's consumed event
 * naming the path.
 */
#include "AppProcess.h"
#include "HostileFiles.h"
#include "HostilePdf.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

namespace {

struct HostileFixture
{
    TestEnvironment environment;
    QString folder = environment.path(QStringLiteral("Screenshots"));
    AppProcess app{environment};

    HostileFixture() { QDir().mkpath(folder); }

    void start()
    {
        // The folder is set before start so the app watches it from its first moment.
        app.environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        app.start();
        ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    }

    bool waitForConsumed(const QString& path)
    {
        return app.waitFor(
            [&] { return app.eventPaths(QStringLiteral("release_test_request_consumed")).contains(path); });
    }
};

// Answers nullopt when heif-enc is missing or does not succeed within 60 seconds, so the test can
// skip. Otherwise it encodes a PNG staged at the target path plus ".png" and then removes that
// PNG.
std::optional<QString> writeHeic(const QString& target)
{
    const QString encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (encoder.isEmpty())
        return std::nullopt;
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString source = target + QStringLiteral(".png");
    image.save(source, "PNG");
    QProcess process;
    process.start(encoder, {source, QStringLiteral("-o"), target});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    QFile::remove(source);
    return target;
}

// Gone, or a zombie nobody has reaped yet: either way it no longer runs.
bool hasEnded(qint64 pid)
{
    // The command name sits in parentheses and may itself hold ')', hence the last one. The state
    // letter follows it after one space, so "Z" two bytes on means a zombie. An empty read means
    // the process is gone.
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype afterName = stat.lastIndexOf(')');
    return stat.isEmpty() || (afterName > 0 && stat.mid(afterName + 2, 1) == "Z");
}

} // namespace

TEST(HostileFiles, TheHeicAndPdfDecodersStayOutOfMemoryUntilAFileNeedsThem)
{
    HostileFixture fixture;
    fixture.start();
    // Read before any file is ingested, so these are the libraries mapped at rest.
    const QByteArray atRest = fixture.app.mappedLibraries();
    ASSERT_FALSE(atRest.isEmpty());
    EXPECT_FALSE(atRest.contains("libheif")) << "libheif is loaded at rest";
    EXPECT_FALSE(atRest.contains("libpoppler")) << "poppler is loaded at rest";

    const auto heic = writeHeic(fixture.environment.path(QStringLiteral("elsewhere.heic")));
    if (!heic)
        GTEST_SKIP() << "heif-enc is not installed";
    fixture.app.requestIngest(*heic);
    ASSERT_TRUE(fixture.waitForConsumed(*heic));
    // The thumbnail of the HEIC brings its decoder in.
    EXPECT_TRUE(fixture.app.waitFor([&] { return fixture.app.mappedLibraries().contains("liborrilo-heif-decoder"); }));
    // Only a HEIC was asked for, so poppler must still stay out.
    EXPECT_FALSE(fixture.app.mappedLibraries().contains("libpoppler"));
}

TEST(HostileFiles, QuittingNeverWaitsForADecodeOrAFifo)
{
    HostileFixture fixture;
    fixture.start();
    // Opening a FIFO for reading blocks until a writer comes, and none ever does here.
    const QString fifo = HostileFiles::fifo(fixture.environment.path(QStringLiteral("Screenshot 2024-05-01.png")));
    fixture.app.requestIngest(fifo);
    ASSERT_TRUE(fixture.waitForConsumed(fifo));
    // A page that would take minutes to draw: its render runs in a helper process.
    const QString pdf =
        writeFile(fixture.environment.path(QStringLiteral("Screenshot 2024-05-02.pdf")), nestedFormsPdf());
    fixture.app.requestIngest(pdf);
    ASSERT_TRUE(fixture.waitForConsumed(pdf));
    ASSERT_TRUE(fixture.app.waitFor([&] { return !fixture.app.childProcesses().isEmpty(); }));
    // The pids are kept before stopping, since the app's children can no longer be listed once it
    // has quit.
    const QList<qint64> renderers = fixture.app.childProcesses();

    QElapsedTimer quitting;
    quitting.start();
    EXPECT_EQ(fixture.app.stop(SIGTERM), 0);
    // Within the grace period the signal leaves, far from the minutes the render would take.
    EXPECT_LT(quitting.elapsed(), 2000);
    for (const qint64 renderer : renderers) {
        EXPECT_TRUE(fixture.app.waitFor([&] { return hasEnded(renderer); })) << "the renderer outlived the application";
    }
}
