#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Every press of a pointer button (and of a key) on the display while it is watched, wherever it
// lands (other applications' windows, the bare desktop) and however short: the X server's raw
// events (XInput 2), which reach a client that asks for them on the root window whatever holds the
// pointer and the keyboard. A pointer polled at intervals misses a click shorter than the interval. GUI thread only;
// any number of watchers at once.
class GlobalButtonPresses : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit GlobalButtonPresses(QObject* parent = nullptr);
    ~GlobalButtonPresses() override;

    // Starts watching; false where the server gives no raw events (no X11, no XInput 2), and
    // nothing is reported then.
    bool start();
    void stop();
    bool isWatching() const { return m_watching; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A press of one of the first three buttons (a wheel's turns come as presses of others),
    // delivered from the event loop.
    void pressed();
    // A key pressed, wherever the keyboard is; delivered from the event loop.
    void keyPressed();

private:
    bool select(bool watch);

    uint8_t m_extension = 0;
    bool m_watching = false;
};
