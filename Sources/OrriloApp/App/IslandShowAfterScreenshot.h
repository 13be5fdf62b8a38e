#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

class ScreenshotStore;

// Shows the island for a new screenshot. While the island is hidden, its show waits for the new
// screenshot's picture (the library's selection), at most `maximumWaitMilliseconds`, so that it
// comes up with the picture rather than with an empty well filled a moment later; a file that
// gives no picture does not hold it up. A shown island takes the request at once. A request made
// while one waits joins it: the island shows once, on the latest display asked for, no later than
// the first request's bound. GUI thread only.
class IslandShowAfterScreenshot : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximumWaitMilliseconds = 300;

    // `isIslandShown` tells whether the island is on screen; `show` shows it on a display (none:
    // the active screen).
    IslandShowAfterScreenshot(ScreenshotStore& store, std::function<bool()> isIslandShown,
                              std::function<void(std::optional<quint32>)> show, QObject* parent = nullptr);

    void request(std::optional<quint32> displayID);
    bool isWaiting() const { return m_deadline.isActive(); }

private:
    // Shows the island once nothing holds it back any more.
    void showIfReady();
    void showNow();

    ScreenshotStore& m_store;
    std::function<bool()> m_isIslandShown;
    std::function<void(std::optional<quint32>)> m_show;
    std::optional<quint32> m_displayID;
    QTimer m_deadline;
};
