#include "WindowManager.h"

#include "PrivateDisplay.h"
#include "TestEnvironment.h"

#include <QTest>

WindowManager::WindowManager(const PrivateDisplay& display, const TestEnvironment& environment)
{
    QProcessEnvironment variables = display.environment();
    variables.insert(QStringLiteral("HOME"), environment.home());
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.configHome());
    m_process.setProcessEnvironment(variables);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(5000))
        return;
    // A running manager names its check window on the root window.
    m_running = QTest::qWaitFor(
        [&] {
            return display
                .run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        },
        10000);
}

WindowManager::~WindowManager()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}
