// The first preview of an 8K screenshot after launch: over fresh launches of the real bundle on an
// X server of its own, each left to settle, a screenshot of 7680 x 4320 is taken in (the island
// shows it), the pointer rests on the island and Space opens the preview window on it. Measured is
// the longest stretch the application's GUI thread spends outside its event loop's wait
// (GuiThreadGaps) from the key until the preview shows the picture; then the same for two later
// previews of the same file in the same run. Prints every launch and, over all launches, the first
// previews against the later ones; the aim is under 100 ms for every preview.
//
//   scripts/test-session build/bench/first_preview_benchmark [--load] [--launches N] [--bundle EXECUTABLE]
//
// With --load, one busy-looping process per processor the benchmark may use runs beside it, at
// nice 0. --bundle starts another build's executable (an earlier one, for a figure from before a
// change).

#include "BundleEnvironment.h"
#include "BundleRun.h"
#include "BusyLoad.h"
#include "GuiThreadGaps.h"
#include "Median.h"
#include "PrivateDisplay.h"
#include "ProcessSettle.h"
#include "ScreenshotPicture.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <optional>
#include <xcb/xcb.h>

namespace {

constexpr int previewsPerLaunch = 3;

// Reads single pixels of the screen, as the X server shows them.
class ScreenPixels
{
public:
    explicit ScreenPixels(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~ScreenPixels() { xcb_disconnect(m_connection); }

    std::optional<QColor> at(QPoint point)
    {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(point.x()),
                                              int16_t(point.y()), 1, 1, ~0u),
                                nullptr);
        std::optional<QColor> color;
        if (image && xcb_get_image_data_length(image) >= 4)
            color = QColor::fromRgb(*reinterpret_cast<const quint32*>(xcb_get_image_data(image)) & 0xffffff);
        std::free(image);
        return color;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
}

// Looks every 20 ms until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMilliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMilliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing the screenshot needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments();
    const qsizetype launchesAt = arguments.indexOf(QStringLiteral("--launches"));
    const int launches = launchesAt > 0 ? std::max(1, arguments.value(launchesAt + 1).toInt()) : 5;
    const qsizetype bundleAt = arguments.indexOf(QStringLiteral("--bundle"));
    const QString executable = bundleAt > 0 ? arguments.value(bundleAt + 1) : QStringLiteral(ORRILO_BUNDLE_EXECUTABLE);

    PrivateDisplay display;
    if (display.name().isEmpty()) {
        out << "no X server: " << display.failure() << "\n";
        return 1;
    }
    const QImage picture = eightKScreenshotPicture();
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    out << "8K screenshot: " << QString::number(png.size() / 1048576.0, 'f', 1) << " MB\n";
    QTemporaryDir root;
    ScreenPixels screen(display.name());
    const BusyLoad busy(arguments.contains(QStringLiteral("--load")));
    out << (busy.processes() ? QStringLiteral("with %1 busy loops beside it\n").arg(busy.processes())
                             : QStringLiteral("on a quiet machine\n"));

    QList<double> firsts;
    QList<double> laters;
    for (int launch = 0; launch < launches; ++launch) {
        const QString home = root.filePath(QStringLiteral("home %1").arg(launch));
        const QString folder = home + QStringLiteral("/Screenshots");
        const QString diagnostics = home + QStringLiteral("/diagnostics");
        QDir().mkpath(folder);
        QDir().mkpath(diagnostics);
        QProcessEnvironment environment =
            bundleEnvironment(display.environment(), home, diagnostics, QStringLiteral("xcb"));
        environment.insert(QStringLiteral("ORRILO_TEST_SCREENSHOT_DIR"), folder);
        BundleRun bundle(environment, diagnostics, executable);
        if (!bundle.isStarted() || !bundle.waitUntilReady(60000)) {
            out << "launch " << launch + 1 << ": the bundle did not start\n";
            return 1;
        }
        waitUntilSettled(bundle.processId());

        const QString path = folder + QStringLiteral("/Screenshot 2026-12-16 at 10.00.0%1.png").arg(launch);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(png);
        file.close();
        std::optional<QRect> island;
        if (!bundle.waitForDetection(path, 60000)
            || !waitFor([&] { return (island = display.visibleFrame(QStringLiteral("Island"))).has_value(); }, 30000)) {
            out << "launch " << launch + 1 << ": the island did not show the screenshot\n";
            return 1;
        }
        display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(island->center().x()),
                                                QString::number(island->center().y())});
        if (!waitFor([&] { return display.holdsKeyboard(QStringLiteral("Island")); }, 30000)) {
            out << "launch " << launch + 1 << ": the island did not take the keyboard\n";
            return 1;
        }

        const QString title = QFileInfo(path).fileName();
        QStringList stalls;
        for (int preview = 0; preview < previewsPerLaunch; ++preview) {
            GuiThreadGaps gaps(bundle.processId());
            QThread::msleep(50);
            gaps.reset();
            display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")});
            std::optional<QRect> frame;
            const bool shown = waitFor([&] { return (frame = display.visibleFrame(title)).has_value(); }, 60000)
                               && waitFor(
                                   [&] {
                                       const std::optional<QColor> color = screen.at(frame->center());
                                       return color && near(*color, middle);
                                   },
                                   120000);
            // The stretch that drew the picture has ended.
            QThread::msleep(100);
            const double stall = gaps.longestMilliseconds();
            if (!shown) {
                out << "launch " << launch + 1 << ": preview " << preview + 1 << " did not show the picture\n";
                return 1;
            }
            (preview == 0 ? firsts : laters).append(stall);
            stalls.append(QString::number(stall, 'f', 1));
            display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")});
            if (!waitFor([&] { return display.visibleWindows(title).isEmpty(); }, 30000)
                || !waitFor([&] { return display.holdsKeyboard(QStringLiteral("Island")); }, 30000)) {
                out << "launch " << launch + 1 << ": the preview did not close\n";
                return 1;
            }
        }
        out << "launch " << launch + 1 << ": longest GUI stall per preview (ms): " << stalls.join(QStringLiteral(", "))
            << "\n";
        out.flush();
    }
    std::sort(firsts.begin(), firsts.end());
    out << "first previews: median " << QString::number(median(firsts), 'f', 1) << " ms, worst "
        << QString::number(firsts.last(), 'f', 1) << " ms; later previews: median "
        << QString::number(median(laters), 'f', 1) << " ms, worst "
        << QString::number(*std::max_element(laters.cbegin(), laters.cend()), 'f', 1) << " ms (aim: under 100 ms)\n";
    return 0;
}
