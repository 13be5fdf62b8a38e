// The update check's alert of the real bundle under a window manager (openbox), on an X server of
// this test alone: the alert is wide enough for its title bar to show its whole title.
#include "AppProcess.h"
#include "PrivateDisplay.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// openbox on the display, ended with the object.
class WindowManager
{
public:
    explicit WindowManager(const PrivateDisplay& display, const TestEnvironment& environment) : m_display(display)
    {
        QProcessEnvironment variables = display.environment();
        variables.insert(QStringLiteral("HOME"), environment.home());
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
        m_process.setProcessEnvironment(variables);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // Whether it manages the display (it has announced itself on the root window).
    bool waitUntilRunning() const
    {
        return QTest::qWaitFor(
            [&] {
                return m_display
                    .run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id"));
            },
            10000);
    }

private:
    const PrivateDisplay& m_display;
    QProcess m_process;
};

// The frame's borders round the window: left, right, top, bottom.
std::optional<QMargins> frameExtents(const PrivateDisplay& display, const QString& window)
{
    const QString text =
        display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QMargins(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
                    match.captured(4).toInt());
}

} // namespace

TEST(AlertWindow, UnderAWindowManagerTheUpdateAlertShowsItsWholeTitle)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "needs openbox and ImageMagick";
    TestEnvironment environment;
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty());
    WindowManager manager(display, environment);
    ASSERT_TRUE(manager.waitUntilRunning());

    AppProcess app(environment);
    app.environment = display.environment(app.environment);
    app.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.start();
    ASSERT_TRUE(app.waitUntilReady()) << app.standardError().toStdString();
    writeFile(app.diagnosticsFolder() + QStringLiteral("/ingest-screenshot-request.txt"), "__check_for_updates__\n");
    // Read once, as it shows: while the window manager takes the window in, it may show for a moment
    // and then not.
    QString alert;
    ASSERT_TRUE(app.waitFor([&] {
        const QStringList shown = display.visibleWindows(QStringLiteral("Software Update"));
        alert = shown.size() == 1 ? shown.first() : QString();
        return !alert.isEmpty();
    })) << app.standardError().toStdString();
    std::optional<QMargins> extents;
    ASSERT_TRUE(app.waitFor([&] { return (extents = frameExtents(display, alert)) && extents->top() > 0; }));
    const std::optional<QRect> client = display.frame(alert);
    ASSERT_TRUE(client);
    EXPECT_GE(client->width(), 320);

    // The title bar as the user sees it, for people to look at.
    const QRect titleBar(client->left() - extents->left(), client->top() - extents->top(),
                         client->width() + extents->left() + extents->right(), extents->top());
    QDir().mkpath(QStringLiteral(ORRILO_RENDER_DIR));
    const QString picture = QStringLiteral(ORRILO_RENDER_DIR "/alert-title-bar-openbox.png");
    display.run(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
         QStringLiteral("%1x%2+%3+%4").arg(titleBar.width()).arg(titleBar.height()).arg(titleBar.x()).arg(titleBar.y()),
         picture});
    EXPECT_FALSE(QImage(picture).isNull());
    EXPECT_EQ(app.stop(SIGTERM), 0);
}
