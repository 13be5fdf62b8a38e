/*
 * Gives editor tests a sandboxed home with screenshot, downloads and log locations, a logger and
 * an analytics tracker. Its editor services answer system-input queries from the public input
 * fields instead of the real machine. makeState builds an EditorState on those services and
 * records each fileSaved and fileRenamed signal into savedFiles and renamedFiles, while reveal and
 * share requests land in revealedFiles and shares. Because these hooks capture this, a state must
 * not outlive the context that made it. Free helpers build annotations, write PNGs at a chosen
 * resolution and compare colors.
 */
#include "EditorTestContext.h"

#include "UI/Editor/DesktopEditorServices.h"
#include "Utilities/AppVersion.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <unistd.h>

// Creates the screenshot folder up front. An invalid URL keeps the current backend configuration,
// while a valid one replaces the destination and leaves its second member empty. The installation
// id is fixed.
EditorTestContext::EditorTestContext(const QUrl& analyticsBackend)
{
    QDir().mkpath(screenshotFolder());
    m_logger = std::make_unique<EditorInteractionLogger>(logFile(), fallbackLogFile());
    BackendConfiguration::Destination destination = BackendConfiguration::current();
    if (analyticsBackend.isValid())
        destination = {analyticsBackend, std::nullopt};
    m_analytics = std::make_unique<AnalyticsTracker>(destination, AppVersion::current(),
                                                     [] { return QStringLiteral("editor-test-installation"); });
}

EditorTestContext::~EditorTestContext() = default;

QString EditorTestContext::logFile() const
{
    return m_environment.home() + QStringLiteral("/.local/state/Orrilo/editor-interactions.log");
}

QString EditorTestContext::fallbackLogFile() const
{
    return m_environment.path(QStringLiteral("tmp/orrilo-editor-interactions.log"));
}

QString EditorTestContext::screenshotFolder() const { return m_environment.home() + QStringLiteral("/Desktop"); }

QString EditorTestContext::downloadsFolder() const { return m_environment.home() + QStringLiteral("/Downloads"); }

EditorServices EditorTestContext::services()
{
    // Starts from the desktop services, then replaces the share picker, the file manager reveal
    // and the five system-input queries. Tests can then record those calls and set the modifiers,
    // mouse, button, time and key window through input.
    EditorServices services = DesktopEditorServices::make(*m_logger, *m_analytics, downloadsFolder());
    services.presentSharePicker = DesktopEditorServices::sharePickerInActiveWindow(
        [this](const QStringList& files, QWidget* view, const QRect& anchor, Qt::Edge edge) {
            shares.append({files, view, anchor, edge});
        });
    services.revealInFileManager = [this](const QString& file) { revealedFiles.append(file); };
    services.systemInput.modifierFlags = [this] { return input.modifiers; };
    services.systemInput.mouseLocation = [this] { return input.mouseLocation; };
    services.systemInput.isLeftMouseButtonPressed = [this] { return input.leftButtonPressed; };
    services.systemInput.now = [this] { return input.now; };
    services.systemInput.keyWindowNumber = [this] { return input.keyWindowNumber; };
    return services;
}

QStringList EditorTestContext::loggedMessages() const
{
    // Returns an empty list when the log cannot be opened. Otherwise it splits the log on
    // newlines, drops empty lines and strips a leading UTC timestamp with milliseconds and the
    // space after it; lines without that prefix are kept whole.
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "));
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto match = time.match(line);
        messages.append(match.hasMatch() ? line.mid(match.capturedLength()) : line);
    }
    return messages;
}

std::unique_ptr<EditorState> EditorTestContext::makeState(const QString& fileURL)
{
    auto state = std::make_unique<EditorState>(fileURL, services());
    QObject::connect(state.get(), &EditorState::fileSaved, [this](const QString& saved) { savedFiles.append(saved); });
    QObject::connect(state.get(), &EditorState::fileRenamed, [this](const QString& from, const QString& to) {
        renamedFiles.append({from, to});
    });
    return state;
}

EditorAnnotation makeAnnotation(EditorTool tool, const QPointF& start, const QPointF& end, double lineWidth)
{
    EditorAnnotation annotation;
    annotation.tool = tool;
    annotation.start = start;
    annotation.end = end;
    annotation.lineWidth = lineWidth;
    return annotation;
}

EditorAnnotation makeText(const QPointF& start, double width, const QString& text)
{
    // The text spans width along x from start only, with a line width of 28 and a default text
    // style set.
    EditorAnnotation annotation = makeAnnotation(EditorTool::text, start, start + QPointF(width, 0), 28);
    annotation.text = text;
    annotation.textStyle = EditorTextStyle();
    return annotation;
}

EditorAnnotation makePen(const QList<QPointF>& points)
{
    // start and end come from the first and last points, so points must not be empty.
    EditorAnnotation annotation = makeAnnotation(EditorTool::pen, points.first(), points.last());
    annotation.points = points;
    return annotation;
}

QString saveImage(QImage image, const QString& path, int dotsPerInch, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QImage declares 96 dpi unless told otherwise.
    const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // The save result is ignored; the path is returned whether or not the save succeeded.
    image.save(path, format);
    return path;
}

QString writeTestPng(const QString& path, QSize pixels, const QColor& fill, int dotsPerInch)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(fill);
    return saveImage(image, path, dotsPerInch);
}

QString writeQuadrantPng(const QString& path, QSize pixels, int dotsPerInch)
{
    QImage image(pixels, QImage::Format_RGB32);
    // Odd sizes put the extra column or row in the right and bottom quadrants. For example, a
    // width of 201 gives a left half of 100 and a right half of 101, so every pixel of the
    // uninitialized image is painted.
    const int halfWidth = pixels.width() / 2;
    const int halfHeight = pixels.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, halfWidth, halfHeight, Qt::red);
    painter.fillRect(halfWidth, 0, pixels.width() - halfWidth, halfHeight, Qt::green);
    painter.fillRect(0, halfHeight, halfWidth, pixels.height() - halfHeight, Qt::blue);
    painter.fillRect(halfWidth, halfHeight, pixels.width() - halfWidth, pixels.height() - halfHeight, Qt::yellow);
    painter.end();
    return saveImage(image, path, dotsPerInch);
}

QString rendersFolder() { return QStringLiteral(ORRILO_RENDERS_DIR); }

void saveRender(const QImage& image, const QString& name)
{
    QDir().mkpath(rendersFolder());
    image.save(rendersFolder() + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

bool colorNear(const QColor& actual, const QColor& expected, int tolerance)
{
    // Every channel, alpha included, must lie within tolerance, and the bound is inclusive.
    return std::abs(actual.red() - expected.red()) <= tolerance
           && std::abs(actual.green() - expected.green()) <= tolerance
           && std::abs(actual.blue() - expected.blue()) <= tolerance
           && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// Root bypasses file permission checks, so tests that depend on a refused read or write hold only
// for a non-root user.
bool permissionsApply() { return ::geteuid() != 0; }
