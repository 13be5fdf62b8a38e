#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class DispatchQueue;

// A read asked for by notices that anyone may send, as often as they like (a desktop's settings
// announced on the session bus): it runs on a thread of its own, at most one every
// `minimumInterval`, and the last after the last notice. Its answer is taken on the thread of
// `owner`, never after `owner` is gone. Lives on that thread and is asked there.
class ThrottledRead
{
public:
    // Runs on the read's own thread; what it returns is done on the owner's thread with the answer.
    using Read = std::function<std::function<void()>()>;

    ThrottledRead(QString queueLabel, int minimumInterval, QObject* owner, Read read);
    ~ThrottledRead();
    ThrottledRead(const ThrottledRead&) = delete;
    ThrottledRead& operator=(const ThrottledRead&) = delete;

    // One more read is wanted: now, or once the last has ended and the interval has passed.
    void ask();

private:
    void readWhenDue();

    QString m_queueLabel;
    int m_minimumInterval;
    QPointer<QObject> m_owner;
    Read m_read;
    std::unique_ptr<DispatchQueue> m_queue;
    QTimer m_due;
    QElapsedTimer m_sinceLastRead;
    bool m_isReading = false;
    bool m_isReadWanted = false;
};
