/*
 * Drives the bundle's clipboard from outside, as other X programs would. Reads go through xclip on
 * the run's display, text is put there by an xclip that keeps serving it, and keys and clicks go
 * through xdotool once the pointer rests on the island. Most steps poll with app.waitFor because
 * the server and the application answer asynchronously. Compound steps chain with &&, so the first
 * failing step stops the rest and the caller gets false. shootShown must succeed before pressCopy
 * or the copy methods, which need the island on screen.
 */
#include "ClipboardRun.h"

#include "UI/Island/IslandRootLayout.h"
#include "UI/Island/Toolbar/ToolbarRow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QUuid>

namespace {

// Percent-encoded file URI, the form text/uri-list carries, so it compares as a string with
// clipboardFiles().
QString uri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

} // namespace

QString ClipboardRun::shootShown(const QString& name, const QByteArray& bytes)
{
    const QString path = shoot(name, bytes);
    // An empty path from shoot skips the wait; otherwise exactly one visible island window must
    // appear before the path is returned.
    const bool shown = !path.isEmpty() && app.waitFor([&] { return display.visibleWindows(island).size() == 1; });
    return shown ? path : QString();
}

bool ClipboardRun::busHasName(const QString& name) const
{
    // A fresh name per probe, so no probe reuses a cached connection to an earlier bus.
    const QString connectionName = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool registered = false;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), connectionName);
        // A failed connection has no interface, which reads as not registered.
        registered = connection.interface() && connection.interface()->isServiceRegistered(name).value();
    }
    // The inner scope has already released the handle, so disconnecting by name closes the
    // connection.
    QDBusConnection::disconnectFromBus(connectionName);
    return registered;
}

QByteArray ClipboardRun::clipboard(const QString& target) const
{
    return display.runRaw(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                    QStringLiteral("-t"), target, QStringLiteral("-o")});
}

QString ClipboardRun::clipboardFiles() const
{
    // Trimmed so trailing whitespace cannot spoil the comparison with a single URI.
    return QString::fromUtf8(clipboard(QStringLiteral("text/uri-list"))).trimmed();
}

QImage ClipboardRun::clipboardImage() const { return QImage::fromData(clipboard(QStringLiteral("image/png")), "PNG"); }

bool ClipboardRun::offersPicture() const
{
    // xclip prints TARGETS one name per line, so the picture is offered only when a whole line
    // equals image/png.
    return clipboard(QStringLiteral("TARGETS")).split('\n').contains("image/png");
}

ProgramRun ClipboardRun::xclip(const QString& target) const
{
    return runProgram(
        QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target, QStringLiteral("-o")},
        display.environment(), 120000);
}

ProgramRun ClipboardRun::paste(const QStringList& arguments) const
{
    return runProgram(QStringLiteral(ORRILO_TEST_PASTE), arguments, display.environment(), 120000);
}

bool ClipboardRun::copyText(const QByteArray& text)
{
    // xclip stays behind to serve it; its output stays open with it, so none is read.
    QProcess xclip;
    xclip.setProcessEnvironment(display.environment());
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!xclip.waitForStarted())
        return false;
    xclip.write(text);
    xclip.closeWriteChannel();
    // The process exiting with 0 is not enough: the text is read back as UTF8_STRING until it
    // matches, since ownership reaches other clients asynchronously.
    return xclip.waitForFinished() && xclip.exitCode() == 0
           && app.waitFor([&] { return clipboard(QStringLiteral("UTF8_STRING")) == text; });
}

QList<qint64> ClipboardRun::keeperProcesses() const
{
    const QString keeper =
        QFileInfo(QStringLiteral(ORRILO_BUNDLE_DIR "/Contents/MacOS/orrilo-clipboard-keeper")).canonicalFilePath();
    // Only keepers whose environment holds exactly this display count, which excludes those of
    // other runs.
    const QByteArray onThisDisplay = "DISPLAY=" + display.name().toUtf8();
    QList<qint64> found;
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 pid = entry.fileName().toLongLong(&isNumber);
        // Non-numeric entries such as self are skipped, and so is any process whose exe link does
        // not resolve to the keeper.
        if (!isNumber || QFileInfo(entry.filePath() + QStringLiteral("/exe")).symLinkTarget() != keeper)
            continue;
        QFile environment(entry.filePath() + QStringLiteral("/environ"));
        // A zombie's environment reads empty: it has ended.
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(onThisDisplay))
            found.append(pid);
    }
    return found;
}

bool ClipboardRun::pressCopy()
{
    // Looked for until found: a look may fall between the server's answers on a busy machine.
    std::optional<QRect> frame;
    // The lambda fills frame, and && ensures it holds a value before frame->center() is read.
    return app.waitFor([&] { return (frame = islandFrame()).has_value(); }) && pointAt(frame->center())
           && app.waitFor([&] { return display.holdsKeyboard(island); })
           && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
}

bool ClipboardRun::copyWithKeys(const QString& path)
{
    // The file URI is checked first, then image/png among the targets, so both must arrive before
    // this returns true.
    return pressCopy() && app.waitFor([&] { return clipboardFiles() == uri(path); })
           && app.waitFor([&] { return offersPicture(); });
}

bool ClipboardRun::copyWithToolbar(const QString& path)
{
    // Dereferenced unchecked, so the island must already be shown.
    const QRect frame = *islandFrame();
    const IslandLayoutMetrics metrics = IslandLayoutMetrics::forSize(IslandSize::extraSmall);
    const QRectF row =
        IslandRootLayout::compute(metrics, panelSide(IslandSize::extraSmall), true).toolbarRow.toAlignedRect();
    // The control's center is relative to the row and the row to the island's frame, so the sum
    // gives screen coordinates.
    const QPoint control = (frame.topLeft() + row.topLeft()
                            + ToolbarRow::layout(row.width(), metrics).control(ToolbarControlID::copy).center())
                               .toPoint();
    return pointAt(control) && xdotool({QStringLiteral("click"), QStringLiteral("1")})
           && app.waitFor([&] { return clipboardFiles() == uri(path); })
           && app.waitFor([&] { return !clipboardImage().isNull(); });
}

bool ClipboardRun::quitFromTheMenu()
{
    // With no status item, the name is empty and display.frame fails, so this returns false.
    const QString item = display.visibleWindows(QStringLiteral("Status item")).value(0);
    const auto itemFrame = display.frame(item);
    if (!itemFrame || !pointAt(itemFrame->topLeft() + QPoint(8, 11)))
        return false;
    std::optional<QRect> actions;
    if (!app.waitFor([&] { return (actions = display.visibleFrame(QStringLiteral("Orrilo"))).has_value(); }))
        return false;
    // Below the item: the arrow, the content's margin, then the header with the gear (28 x 28).
    const QPoint gear(actions->right() - 12 - 14, actions->top() + 7 + 12 + 14);
    if (!pointAt(gear) || !xdotool({QStringLiteral("click"), QStringLiteral("1")}))
        return false;
    const QString settingsTitle = QStringLiteral("Orrilo Settings");
    // Keyboard focus on the settings window means it is ready for the keys below.
    if (!app.waitFor([&] { return display.holdsKeyboard(settingsTitle); }))
        return false;
    // From the settings' first focus, shift+Tab wraps to the last control, and space presses it.
    return xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")})
           && xdotool({QStringLiteral("key"), QStringLiteral("space")});
}
