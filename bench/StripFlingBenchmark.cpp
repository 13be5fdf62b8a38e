// Flings the island's thumbnail strip from its newest screenshot towards its oldest at 250 wheel
// notches a second, for two seconds at most, over a library of 100 and of 1,000 screenshots of
// 1920 x 1080, and measures:
// - the longest stretch the GUI thread spends outside its event loop's wait while the notches come
//   (GuiThreadGaps: what a user sees as the strip standing still);
// - the time from the last notch taken in until every cell on screen shows its picture.
// The comparator in the same run is a minimal Qt strip of the same cells (MinimalThumbnailStrip)
// that decodes the pictures on screen on Qt's global thread pool. Every round runs in a fresh
// process, the two strips in turn; the medians and their ratios are printed. The notches come from
// a thread of their own, as the X server sends them, whether the GUI thread keeps up or not.
//
//   build/bench/strip_fling_benchmark [--load] [--rounds N] [--counts 100,1000]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0.

#include "BlockingWait.h"
#include "BusyLoad.h"
#include "GuiThreadGaps.h"
#include "Median.h"
#include "MinimalThumbnailStrip.h"
#include "ScreenshotPicture.h"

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
#include <QPointingDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int notches = 500;
constexpr auto notchInterval = std::chrono::milliseconds(4);
constexpr int variants = 8;

const IslandSize islandSize = IslandSize::extraSmall;

QString shotName(int index) { return QStringLiteral("Screenshot %1.png").arg(index, 4, 10, QLatin1Char('0')); }

// A folder of `count` screenshots: a few pictures, each written under many names.
bool prepareFolder(const QString& folder, int count, QSize size)
{
    const QImage whole = screenshotPicture();
    const QImage desktop = size == whole.size() ? whole : whole.copy(QRect(QPoint(900, 160), size));
    QStringList originals;
    for (int variant = 0; variant < variants; ++variant) {
        QImage image = desktop;
        QPainter painter(&image);
        painter.fillRect(QRect(40, 40, 400, 240), QColor::fromHsv(variant * 45, 160, 200));
        painter.end();
        originals.append(QDir(folder).filePath(QStringLiteral("original-%1.png").arg(variant)));
        if (!image.save(originals.last()))
            return false;
    }
    for (int index = 0; index < count; ++index)
        if (!QFile::copy(originals[index % variants], QDir(folder).filePath(shotName(index))))
            return false;
    for (const QString& original : originals)
        QFile::remove(original);
    return true;
}

// One fling from the newest screenshot towards the oldest: the notches, each towards the far end,
// as many as it takes to get there (`span`) or as come in two seconds, whichever is fewer.
QList<int> flingPattern(int span) { return QList<int>(std::min(notches, span), -1); }

struct Figures
{
    double stall = -1;
    double pictures = -1;
};

// Sends the notches to `target` from a thread of its own, one every 4 ms, while this thread runs
// its events; returns the longest stretch outside the event loop's wait until the last notch was
// taken in, and the time from then until `showsEveryPicture` holds.
Figures fling(QWidget* target, int span, const std::function<bool()>& showsEveryPicture)
{
    const QList<int> directions = flingPattern(span);
    const QPointingDevice* mouse = QPointingDevice::primaryPointingDevice();
    const QPointF position(target->width() / 2.0, target->height() / 2.0);
    const QPointF globalPosition = target->mapToGlobal(position);
    int taken = 0;
    QElapsedTimer clock;
    double lastNotch = -1;
    GuiThreadGaps gaps;
    double stall = -1;
    struct Counter : QObject
    {
        std::function<void()> onWheel;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Wheel)
                onWheel();
            return false;
        }
    } counter;
    counter.onWheel = [&] {
        if (++taken == int(directions.size())) {
            lastNotch = double(clock.nsecsElapsed()) / 1e6;
            stall = gaps.longestMilliseconds();
        }
    };
    target->installEventFilter(&counter);
    runEventsFor(300);
    gaps.reset();
    clock.start();
    std::thread feeder([&] {
        auto next = std::chrono::steady_clock::now();
        for (int direction : directions) {
            next += notchInterval;
            std::this_thread::sleep_until(next);
            QCoreApplication::postEvent(
                target, new QWheelEvent(position, globalPosition, QPoint(), QPoint(0, direction * 120), Qt::NoButton,
                                        Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, mouse));
        }
    });
    const bool allTaken = waitUntil([&] { return lastNotch >= 0; }, 120000);
    feeder.join();
    if (!allTaken)
        return {};
    Figures figures;
    figures.stall = stall;
    if (waitUntil(showsEveryPicture, 120000))
        figures.pictures = double(clock.nsecsElapsed()) / 1e6 - lastNotch;
    target->removeEventFilter(&counter);
    return figures;
}

QStringList shotsIn(const QString& folder, int count)
{
    QStringList files;
    for (int index = 0; index < count; ++index)
        files.append(QDir(folder).filePath(shotName(index)));
    return files;
}

Figures runOrrilo(const QString& folder, int count)
{
    QTemporaryDir home;
    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("bench"));
    AppSettings settings(defaults, std::nullopt, MainBundle(home.path(), home.path() + QStringLiteral("/orrilo"), {}));
    settings.setMaxHistory(count);
    OrriloReleaseTestDiagnostics diagnostics{OrriloReleaseTestConfiguration({})};
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("benchmark"); });
    ScreenshotStore store(settings, diagnostics, tracker, home.filePath(QStringLiteral("support")));
    {
        const ScreenshotStore::ChangeBatch batch(store);
        for (const QString& file : shotsIn(folder, count))
            store.ingestScreenshot(file, std::nullopt);
    }

    // Wired as the island wires its strip.
    QWidget window;
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(islandSize);
    ThumbnailStrip::Callbacks callbacks;
    callbacks.onSelect = [&](const ScreenshotItem& item, Qt::KeyboardModifiers modifiers) {
        store.select(item, modifiers);
    };
    callbacks.thumbnail = [&](const ScreenshotItem& item) { return store.thumbnails().thumbnail(item.id); };
    callbacks.picturesWanted = [&](const QList<QUuid>& shown, const QList<QUuid>& ahead) {
        store.thumbnails().setWanted(shown, ahead);
    };
    auto* strip = new ThumbnailStrip(callbacks, &window);
    strip->setMetrics(metrics);
    strip->setGeometry(0, 0, int(panelSide(islandSize) - 2 * metrics.horizontalPadding), int(metrics.trayHeight));
    strip->setItems(store.items());
    strip->setSelectedItemIDs(store.selectedItemIDs());
    strip->setSelectedItemID(store.selectedItemID());
    QObject::connect(&store, &ScreenshotStore::thumbnailChanged, strip, &ThumbnailStrip::pictureChanged);
    window.resize(strip->size());
    window.show();
    runEventsFor(300);
    store.waitForThumbnailRendering();

    const QList<ScreenshotItem> items = store.items();
    const auto showsEveryPicture = [&] {
        const auto [first, last] = strip->visibleRange();
        for (int index = first; index <= last; ++index) {
            const ThumbnailCell* cell = strip->cell(items[index].id);
            if (!cell || !cell->hasImage())
                return false;
        }
        return first >= 0;
    };
    if (!waitUntil(showsEveryPicture, 60000))
        return {};
    const ThumbnailCell::Geometry geometry = strip->geometry();
    const int span = int(std::ceil(strip->maximumScrollOffset() / (geometry.cellWidth + metrics.thumbSpacing)));
    return fling(strip, span, showsEveryPicture);
}

Figures runMinimal(const QString& folder, int count)
{
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(islandSize);
    const ThumbnailCell::Geometry geometry = ThumbnailCell::Geometry::forMetrics(metrics);
    MinimalThumbnailStrip strip(shotsIn(folder, count),
                                {geometry.cellWidth, geometry.cellHeight, metrics.thumbSpacing,
                                 ThumbnailStrip::contentInset,
                                 QSize(ScreenshotStore::thumbnailWidth, ScreenshotStore::thumbnailHeight)});
    strip.resize(int(panelSide(islandSize) - 2 * metrics.horizontalPadding), int(metrics.trayHeight));
    strip.show();
    const auto showsEveryPicture = [&] { return strip.showsEveryVisiblePicture(); };
    if (!waitUntil(showsEveryPicture, 60000))
        return {};
    const int span = int(std::ceil(strip.maximumScrollOffset() / strip.pitch()));
    return fling(&strip, span, showsEveryPicture);
}

int runChild(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QApplication application(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const int count = QByteArray(argv[4]).toInt();
    const Figures figures = mode == QLatin1String("orrilo") ? runOrrilo(folder, count) : runMinimal(folder, count);
    QTextStream(stdout) << figures.stall << ' ' << figures.pictures << '\n';
    return figures.stall < 0 || figures.pictures < 0 ? 1 : 0;
}

QString ratio(double value, double yardstick)
{
    return QString::number(value / std::max(yardstick, 0.001), 'f', 2) + QLatin1Char('x');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);

    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool load = arguments.contains(QStringLiteral("--load"));
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt > 0 ? std::max(1, arguments.value(roundsAt + 1).toInt()) : 5;
    const qsizetype countsAt = arguments.indexOf(QStringLiteral("--counts"));
    QList<int> counts{100, 1000};
    if (countsAt > 0) {
        counts.clear();
        for (const QString& count : arguments.value(countsAt + 1).split(QLatin1Char(',')))
            counts.append(count.toInt());
    }
    QTextStream out(stdout);

    const qsizetype sizeAt = arguments.indexOf(QStringLiteral("--size"));
    const QStringList sides = sizeAt > 0 ? arguments.value(sizeAt + 1).split(QLatin1Char('x')) : QStringList();
    const QSize size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize(1920, 1080);
    QTemporaryDir folder;
    out << "preparing " << *std::max_element(counts.cbegin(), counts.cend()) << " screenshots...\n";
    out.flush();
    if (!prepareFolder(folder.path(), *std::max_element(counts.cbegin(), counts.cend()), size)) {
        out << "cannot write the screenshots\n";
        return 1;
    }

    const BusyLoad busy(load);
    out << (load ? QStringLiteral("with %1 busy loops beside it\n").arg(busy.processes())
                 : QStringLiteral("on a quiet machine\n"));
    bool allRan = true;
    for (int count : counts) {
        QHash<QString, QList<double>> stalls;
        QHash<QString, QList<double>> pictures;
        for (int round = 0; round < rounds; ++round) {
            for (const QString& mode : {QStringLiteral("orrilo"), QStringLiteral("minimal")}) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--child"), mode, folder.path(), QString::number(count)});
                child.waitForFinished(300000);
                const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
                if (child.exitCode() != 0 || figures.size() != 2) {
                    out << "  " << mode << " round " << round + 1 << " failed\n";
                    allRan = false;
                    continue;
                }
                stalls[mode].append(figures[0].toDouble());
                pictures[mode].append(figures[1].toDouble());
                out << "  " << count << " screenshots, round " << round + 1 << ", " << mode << ": longest stall "
                    << QString::number(figures[0].toDouble(), 'f', 1) << " ms, every visible picture "
                    << QString::number(figures[1].toDouble(), 'f', 1) << " ms after the last notch\n";
                out.flush();
            }
        }
        const double orriloStall = median(stalls[QStringLiteral("orrilo")]);
        const double minimalStall = median(stalls[QStringLiteral("minimal")]);
        const double orriloPictures = median(pictures[QStringLiteral("orrilo")]);
        const double minimalPictures = median(pictures[QStringLiteral("minimal")]);
        out << count << " screenshots (medians of " << rounds << " rounds):\n"
            << "  longest stall while flinging: Orrilo " << QString::number(orriloStall, 'f', 1)
            << " ms, minimal strip " << QString::number(minimalStall, 'f', 1)
            << " ms: " << ratio(orriloStall, minimalStall) << "\n"
            << "  every visible picture after the last notch: Orrilo " << QString::number(orriloPictures, 'f', 1)
            << " ms, minimal strip " << QString::number(minimalPictures, 'f', 1)
            << " ms: " << ratio(orriloPictures, minimalPictures) << "\n";
        out.flush();
    }
    return allRan ? 0 : 1;
}
