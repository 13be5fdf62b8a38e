/*
 * Runs xev, line-buffered through stdbuf, in a window at the given geometry and titled so the
 * display can find it, and keeps its output. Visibility, frame and keyboard holding are all asked
 * of the display by that title. click waits for a frame, clicks its centre with xdotool, then
 * waits for the window to hold the keyboard.
 */
#include "KeyWitness.h"

#include "PrivateDisplay.h"

#include <QDeadlineTimer>
#include <QTest>

KeyWitness::KeyWitness(const PrivateDisplay& display, const QProcessEnvironment& environment, const QRect& geometry,
                       const QString& title)
    : m_display(display), m_title(title),
      // Line by line: xev leaves its reports in its buffer when writing to a pipe.
      m_program(QStringLiteral("stdbuf"),
                {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-name"), title,
                 QStringLiteral("-geometry"),
                 QStringLiteral("%1x%2+%3+%4")
                     .arg(geometry.width())
                     .arg(geometry.height())
                     .arg(geometry.x())
                     .arg(geometry.y()),
                 QStringLiteral("-event"), QStringLiteral("keyboard")},
                environment, DesktopProgram::Output::kept)
{
}

bool KeyWitness::waitUntilShown()
{
    // Exactly one visible window must carry the title; none, or a duplicate title, keeps waiting
    // until the 10 s run out.
    return QTest::qWaitFor([&] { return m_display.visibleWindows(m_title).size() == 1; }, 10000);
}

std::optional<QRect> KeyWitness::frame() const { return m_display.visibleFrame(m_title); }

bool KeyWitness::holdsKeyboard() const { return m_display.holdsKeyboard(m_title); }

bool KeyWitness::click()
{
    // A window manager that has just framed the window may still be placing it.
    std::optional<QRect> shown;
    // The lambda stores each frame it reads, so the centre clicked is the one from the check that
    // ended the wait.
    if (!QTest::qWaitFor([&] { return (shown = frame()).has_value(); }, 10000))
        return false;
    int exitCode = -1;
    m_display.run(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(shown->center().x()),
                   QString::number(shown->center().y()), QStringLiteral("click"), QStringLiteral("1")},
                  &exitCode);
    // A nonzero xdotool exit fails at once, without waiting for the keyboard.
    return exitCode == 0 && QTest::qWaitFor([&] { return holdsKeyboard(); }, 10000);
}

int KeyWitness::keyPresses()
{
    // Output is appended, not replaced, so the count covers every press since xev started rather
    // than since the last call.
    m_output += m_program.readOutput(50);
    return int(m_output.count("KeyPress event"));
}
