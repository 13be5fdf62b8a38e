#include "PrivateDisplay.h"

#include <QRegularExpression>

PrivateDisplay::PrivateDisplay(QSize size)
{
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // The server writes its display number to standard output once it accepts clients.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(10000))
            return;
    }
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (!number.isEmpty())
        m_name = QLatin1Char(':') + number;
}

PrivateDisplay::~PrivateDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(5000);
}

QProcessEnvironment PrivateDisplay::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_name);
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

QByteArray PrivateDisplay::runRaw(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

QString PrivateDisplay::run(const QString& program, const QStringList& arguments, int* exitCode) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    const bool finished = process.waitForFinished(10000);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList PrivateDisplay::visibleWindows(const QString& title) const
{
    const QString found = run(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString PrivateDisplay::keyboardFocus() const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

QString PrivateDisplay::describeKeyboardFocus() const
{
    const QString window = keyboardFocus();
    return window + QStringLiteral(" \"") + run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window})
           + QStringLiteral("\"");
}

std::optional<QRect> PrivateDisplay::frame(const QString& window) const
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    auto number = [&info](const char* label) -> std::optional<int> {
        const QRegularExpression pattern(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        const QRegularExpressionMatch match = pattern.match(info);
        return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
    };
    const auto x = number("Absolute upper-left X");
    const auto y = number("Absolute upper-left Y");
    const auto width = number("Width");
    const auto height = number("Height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

std::optional<QRect> PrivateDisplay::visibleFrame(const QString& title) const
{
    const QStringList windows = visibleWindows(title);
    if (windows.size() != 1)
        return std::nullopt;
    return frame(windows.first());
}

bool PrivateDisplay::holdsKeyboard(const QString& title) const
{
    const QString focused = keyboardFocus();
    return !focused.isEmpty() && visibleWindows(title).contains(focused);
}
