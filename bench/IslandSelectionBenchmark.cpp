// Steps through a library of 100 screenshots of 2880 x 1800 with the arrow keys on a shown island,
// in this process, at the smallest and the largest island size, and prints for each:
// - the GUI thread's time per step, elapsed and in processor time: the key press handled and
//   everything it posted (layout, the new picture's first paint) run;
// - the time from the selection change until the new picture is on the preview card (the
//   thumbnail at once), and until the sharp picture read from the file has replaced it;
// - the longest time the GUI thread went without turning while stepping at a brisk pace.
//
//   build/bench/island_selection_benchmark [steps]

#include "BlockingWait.h"
#include "Editor/Logging/EditorInteractionLogger.h"
#include "Models/AppSettings.h"
#include "OrriloPlatform/Desktop/Appearance.h"
#include "OrriloPlatform/Storage/MainBundle.h"
#include "OrriloPlatform/Storage/UserDefaults.h"
#include "OrriloSupport/OrriloReleaseTestConfiguration.h"
#include "OrriloSupport/OrriloReleaseTestDiagnostics.h"
#include "Services/AnalyticsTracker.h"
#include "Services/BackendConfiguration.h"
#include "Services/QuickLookPreviewController.h"
#include "Services/ScreenshotStore.h"
#include "UI/Editor/DesktopEditorServices.h"
#include "UI/Editor/ScreenshotEditorManager.h"
#include "UI/Island/IslandOverlayController.h"
#include "UI/Island/IslandOverlayRootView.h"
#include "UI/Island/IslandPanel.h"
#include "UI/Island/Preview/MainPreview.h"
#include "Utilities/AppVersion.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <ctime>
#include <numeric>

namespace {

constexpr int libraryCount = 100;
constexpr QSize screenshotSize(2880, 1800);

// A desktop with a window on it, the window's content shifting with `index`, so every file differs.
QImage screenshot(int index)
{
    QImage image(screenshotSize, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 110, 170));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 252));
    painter.drawRoundedRect(QRect(320, 220, 2240, 1360), 28, 28);
    for (int row = 0; row < 24; ++row) {
        painter.setBrush(QColor::fromHsv((index * 11 + row * 23) % 360, 90, 210));
        painter.drawRoundedRect(QRect(400 + (row * 53 + index * 17) % 300, 320 + row * 50, 900 + (row * 97) % 900, 28),
                                14, 14);
    }
    return image;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(fraction * values.size())));
}

QString figures(const QList<double>& values)
{
    const double mean = values.isEmpty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    return QStringLiteral("mean %1 ms, median %2 ms, 95th percentile %3 ms, worst %4 ms")
        .arg(mean, 0, 'f', 2)
        .arg(percentile(values, 0.5), 0, 'f', 2)
        .arg(percentile(values, 0.95), 0, 'f', 2)
        .arg(percentile(values, 1.0), 0, 'f', 2);
}

// The processor time this thread has used, in milliseconds: what a step costs the GUI thread,
// whatever else the machine is doing.
double threadProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Notes when the preview card paints.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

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
    const int steps = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 99;
    QTextStream out(stdout);

    const QString folder = home.filePath(QStringLiteral("Screenshots"));
    QDir().mkpath(folder);
    QList<int> indices(libraryCount);
    std::iota(indices.begin(), indices.end(), 0);
    QStringList paths;
    for (int index : indices)
        paths.append(folder
                     + QStringLiteral("/Screenshot 2026-12-14 at 10.%1.00.png").arg(index, 2, 10, QLatin1Char('0')));
    QtConcurrent::blockingMap(indices, [&](int index) { screenshot(index).save(paths.at(index)); });

    UserDefaults defaults = *UserDefaults::suite(QStringLiteral("bench"));
    AppSettings settings(defaults, std::nullopt, MainBundle(home.path(), home.path() + QStringLiteral("/orrilo"), {}));
    settings.setMaxHistory(libraryCount);
    settings.setIslandDurationMode(IslandDurationMode::neverHide);
    const OrriloReleaseTestConfiguration configuration({});
    OrriloReleaseTestDiagnostics diagnostics{configuration};
    AnalyticsTracker tracker(BackendConfiguration::current(), AppVersion::current(),
                             [] { return QStringLiteral("benchmark"); });
    ScreenshotStore store(settings, diagnostics, tracker, home.filePath(QStringLiteral("support")));
    for (const QString& path : paths)
        store.ingestScreenshot(path, std::nullopt);
    QElapsedTimer clock;
    clock.start();
    // The selection's picture is decoded by itself; the strip's as the island shows them.
    auto selectionDecoded = [&] {
        return store.items().size() == libraryCount && store.selectedItemID()
               && store.thumbnails().state(*store.selectedItemID()) != ThumbnailCache::State::pending;
    };
    waitUntil(selectionDecoded, 120000);

    EditorInteractionLogger editorLogger(home.filePath(QStringLiteral("logs/editor.log")),
                                         home.filePath(QStringLiteral("logs/editor-fallback.log")));
    AnalyticsTracker editorTracker(BackendConfiguration::current(), AppVersion::current(),
                                   [] { return QStringLiteral("benchmark"); });
    ScreenshotEditorManager editorManager{DesktopEditorServices::make(
        editorLogger, editorTracker, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))};
    Appearance appearance{QDBusConnection(QString())};
    IslandOverlayController controller(settings, store, editorManager, QuickLookPreviewController::shared(), appearance,
                                       [&home] { return home.path(); });
    IslandPanel& panel = controller.panel();
    controller.show(std::nullopt);
    waitUntil([&] { return panel.isKeyWindow(); }, 5000);
    auto& root = *static_cast<IslandOverlayRootView*>(panel.contentView());
    MainPreview& preview = *root.preview();
    PaintCounter paintCounter;
    preview.installEventFilter(&paintCounter);
    bool sharpShown = false;
    QObject::connect(&preview, &MainPreview::pictureLoaded, [&] { sharpShown = true; });
    auto settle = [&] {
        preview.imageSource().waitForReads();
        waitUntil([&] { return !preview.isRevealing(); }, 2000);
        runEventsFor(50);
    };
    settle();

    // At the smallest island and at the largest, whose card is larger than the thumbnails, one
    // step at a time, each allowed to settle.
    out << "library: " << store.items().size() << " PNG screenshots of " << screenshotSize.width() << "x"
        << screenshotSize.height() << "\n";
    for (const IslandSize size : {IslandSize::extraSmall, IslandSize::xLarge}) {
        settings.setIslandSize(size);
        settle();
        QList<double> stepTimes;
        QList<double> stepProcessorTimes;
        QList<double> shownTimes;
        QList<double> sharpTimes;
        QElapsedTimer timer;
        for (int step = 0; step < steps; ++step) {
            const QString before = store.selectedItem() ? store.selectedItem()->fileURL : QString();
            const int paintsBefore = paintCounter.paints;
            sharpShown = false;
            timer.start();
            const double processorBefore = threadProcessorMilliseconds();
            QTest::keyClick(panel.windowHandle(), Qt::Key_Right);
            QCoreApplication::processEvents();
            stepTimes.append(timer.nsecsElapsed() / 1e6);
            stepProcessorTimes.append(threadProcessorMilliseconds() - processorBefore);
            const QString after = store.selectedItem() ? store.selectedItem()->fileURL : QString();
            if (after == before) {
                out << "the selection did not move at step " << step << "\n";
                return 1;
            }
            // The first paint after the change carries the new picture (its thumbnail at once).
            waitUntil([&] { return paintCounter.paints != paintsBefore; }, 5000);
            if (preview.content() != MainPreview::Content::picture) {
                out << "no picture on the card at step " << step << "\n";
                return 1;
            }
            shownTimes.append(timer.nsecsElapsed() / 1e6);
            // Where the card is larger than the thumbnail, the file is read; its picture replaces
            // the thumbnail at the next paint.
            const int paintsAtShown = paintCounter.paints;
            preview.imageSource().waitForReads();
            waitUntil([&] { return sharpShown && paintCounter.paints > paintsAtShown; }, 200);
            if (sharpShown)
                sharpTimes.append(timer.nsecsElapsed() / 1e6);
            settle();
        }

        // Stepping back at the pace of a held arrow key (every 33 ms): the longest the GUI thread
        // went without turning, measured by a 1 ms timer.
        QElapsedTimer pulse;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, pulse.restart()); });
        pulse.start();
        ticker.start(1);
        for (int step = 0; step < steps; ++step) {
            QTest::keyClick(panel.windowHandle(), Qt::Key_Left);
            runEventsFor(33);
        }
        ticker.stop();
        settle();

        out << "island " << panel.width() << "x" << panel.height() << " points, " << steps << " steps:\n";
        out << "  GUI thread per arrow-key step, elapsed: " << figures(stepTimes) << "\n";
        out << "  GUI thread per arrow-key step, processor time: " << figures(stepProcessorTimes) << "\n";
        out << "  selection change to the new picture on the card: " << figures(shownTimes) << "\n";
        if (sharpTimes.isEmpty())
            out << "  the thumbnails cover the card: no file is read\n";
        else
            out << "  selection change to the sharp picture on the card: " << figures(sharpTimes) << " ("
                << sharpTimes.size() << " of " << steps << " steps)\n";
        out << "  longest GUI-thread gap while stepping back every 33 ms: " << longestGap << " ms\n";
    }
    return 0;
}
