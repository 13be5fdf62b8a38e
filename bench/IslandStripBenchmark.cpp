// Fills a library of 500 screenshots (history limit 500), shows the island's thumbnail strip on
// it and prints the GUI thread's time per paint of the strip at rest, per frame while it scrolls
// from one end to the other and back (the pictures decoded as the strip asks for them), and the
// process's memory before and after.
//
//   build/bench/island_strip_benchmark [count] [island size 0-4]

#include "BlockingWait.h"
#include "Models/AppSettings.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/ScreenshotStore.h"
#include "UI/Island/Strip/ThumbnailStrip.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Reads the VmRSS line of /proc/self/status, e.g. "VmRSS:    123456 kB" gives 123456; returns 0
// when the file can't be opened or has no such line, so every memory figure then reads 0.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The background hue steps 37 degrees per index, and the 20 text lines name the index, so no two
// saved files have the same pixels.
QImage syntheticScreenshot(int index)
{
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 110, 190));
    QPainter painter(&image);
    painter.fillRect(QRect(160, 110, 1120, 680), QColor(250, 250, 252));
    painter.fillRect(QRect(160, 110, 1120, 56), QColor(228, 228, 232));
    painter.setPen(Qt::black);
    for (int line = 0; line < 20; ++line)
        painter.drawText(QRect(200, 190 + line * 28, 1000, 24), Qt::AlignLeft,
                         QStringLiteral("Line %1 of shot %2").arg(line).arg(index));
    return image;
}

// Summary of a list of timings, in milliseconds.
struct Figures
{
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

// Takes the samples by value, so sorting leaves the caller's list alone. With 200 samples the
// median is index 100 (the upper middle), and the 95th percentile is index floor(199 × 0.95) =
// 189. No samples gives all zeros.
Figures summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return {};
    return {samples[samples.size() / 2], samples[size_t(double(samples.size() - 1) * 0.95)], samples.back()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    // The island size comes from the second argument, kept within 0 to 4, so "7" gives 4; without
    // it the size is 0.
    const auto size = IslandSize(argc > 2 ? std::clamp(QString::fromLocal8Bit(argv[2]).toInt(), 0, 4) : 0);
    QTextStream out(stdout);

    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("bench"));
    AppSettings settings(defaults, std::nullopt, MainBundle(home.path(), home.path() + QStringLiteral("/orrilo"), {}));
    // The history limit equals the count, so the store keeps every screenshot ingested below.
    settings.setMaxHistory(count);
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration({})};
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("benchmark"); });
    ScreenshotStore store(settings, diagnostics, tracker, home.filePath(QStringLiteral("support")));

    const QString folder = home.filePath(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    // Names are padded to three digits (7 gives "10.007.00"). Each file is saved and then ingested
    // in turn, on the GUI thread.
    for (int i = 0; i < count; ++i) {
        const QString path =
            folder + QStringLiteral("/Screenshot 2026-12-14 at 10.%1.00.png").arg(i, 3, 10, QLatin1Char('0'));
        syntheticScreenshot(i).save(path);
        store.ingestScreenshot(path, std::nullopt);
    }
    // The middle item is the primary selection, with a few around it selected too.
    const QList<ScreenshotItem> items = store.items();
    // For 500 items this selects item 250, then shift-selects up to item 253. The min keeps the
    // second index inside the list for small counts.
    store.select(items[count / 2], Qt::NoModifier);
    store.select(items[std::min(count - 1, count / 2 + 3)], Qt::ShiftModifier);
    store.waitForThumbnailRendering();
    // Waits, for up to five minutes, until the middle item's thumbnail is no longer pending, so
    // the baseline below includes the decoded thumbnails.
    waitUntil([&] { return store.thumbnails().state(items[count / 2].id) != ThumbnailCache::State::pending; }, 300000);
    // Baseline taken before the strip exists; the last line of output subtracts it.
    const long libraryKilobytes = residentKilobytes();
    out << "library: " << items.size() << " screenshots; island size " << int(size) << "\n";
    out << "memory with the library, before the strip: " << libraryKilobytes / 1024.0 << " MiB, with "
        << store.thumbnails().keptCount() << " decoded thumbnails\n";

    QWidget window;
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(size);
    ThumbnailStrip::Callbacks callbacks;
    callbacks.onSelect = [&](const ScreenshotItem& item, Qt::KeyboardModifiers modifiers) {
        store.select(item, modifiers);
    };
    // As the island gives it: the library's decoded thumbnail, decoded for what the strip shows.
    callbacks.thumbnail = [&](const ScreenshotItem& item) { return store.thumbnails().thumbnail(item.id); };
    // Passes the cache the IDs the strip shows and those just ahead of it, so decoding follows the
    // scroll.
    callbacks.picturesWanted = [&](const QList<QUuid>& shown, const QList<QUuid>& ahead) {
        store.thumbnails().setWanted(shown, ahead);
    };
    auto* strip = new ThumbnailStrip(callbacks, &window);
    strip->setMetrics(metrics);
    // Sized as the island lays the strip out: the panel's side less the horizontal padding on both
    // sides, and the tray's height.
    strip->setGeometry(0, 0, int(panelSide(size) - 2 * metrics.horizontalPadding), int(metrics.trayHeight));
    strip->setItems(store.items());
    strip->setSelectedItemIDs(store.selectedItemIDs());
    strip->setSelectedItemID(store.selectedItemID());
    // Cells repaint as their thumbnails finish decoding.
    QObject::connect(&store, &ScreenshotStore::thumbnailChanged, strip, &ThumbnailStrip::pictureChanged);
    window.resize(strip->size());
    window.show();
    // Lets the first layout and the first decodes run before anything is timed.
    runEventsFor(400);

    QElapsedTimer clock;
    std::vector<double> restPaints;
    // repaint() paints at once, so each sample covers exactly one full paint of the unmoving
    // strip.
    for (int i = 0; i < 200; ++i) {
        clock.restart();
        strip->repaint();
        restPaints.push_back(clock.nsecsElapsed() / 1e6);
    }

    // Frames of a scroll through the whole row and back: 6 points a frame, as a fast trackpad
    // swipe moves.
    std::vector<double> scrollFrames;
    // One frame: setting the offset plus a synchronous repaint, timed together.
    auto scrollTo = [&](double offset) {
        clock.restart();
        strip->setScrollOffset(offset);
        strip->repaint();
        scrollFrames.push_back(clock.nsecsElapsed() / 1e6);
    };
    int peakCells = 0;
    QElapsedTimer sweep;
    sweep.start();
    // Steps of 6 points from 0 up to the last multiple of 6 within the maximum, so the far end can
    // stop up to 5 points short. peakCells keeps the most cells the strip had built at any frame.
    for (double offset = 0; offset <= strip->maximumScrollOffset(); offset += 6) {
        scrollTo(offset);
        peakCells = std::max(peakCells, strip->builtCellCount());
    }
    // Taken at the far end, after every thumbnail on the way has been asked for.
    const long endKilobytes = residentKilobytes();
    for (double offset = strip->maximumScrollOffset(); offset >= 0; offset -= 6) {
        scrollTo(offset);
        peakCells = std::max(peakCells, strip->builtCellCount());
    }
    // The sweep time covers both directions and includes building the samples.
    const qint64 sweepMilliseconds = sweep.elapsed();
    const long afterKilobytes = residentKilobytes();

    const Figures rest = summarise(restPaints);
    const Figures frames = summarise(scrollFrames);
    out << "strip: " << strip->width() << " x " << strip->height() << " points, "
        << strip->visibleRange().second - strip->visibleRange().first + 1 << " cells visible, at most " << peakCells
        << " built\n";
    out << "paint at rest (200 paints): median " << rest.median << " ms, p95 " << rest.p95 << " ms, worst "
        << rest.worst << " ms\n";
    out << "scroll end to end and back (" << scrollFrames.size() << " frames of 6 points, " << sweepMilliseconds
        << " ms): median " << frames.median << " ms, p95 " << frames.p95 << " ms, worst " << frames.worst
        << " ms per frame\n";
    out << "memory after reaching the far end: " << endKilobytes / 1024.0
        << " MiB; after scrolling back: " << afterKilobytes / 1024.0 << " MiB\n";
    // Can come out negative if memory was released while scrolling.
    out << "memory the strip added over the library: " << (afterKilobytes - libraryKilobytes) / 1024.0 << " MiB\n";
    return 0;
}
