/*
 * Runs a read on its own dispatch queue at most once per interval and applies its answer on the
 * owner's thread. ask() marks a read as wanted. readWhenDue() then starts it, arms the single-shot
 * timer for the rest of the interval, or leaves it to the read in flight, whose answer calls
 * readWhenDue() again.
 */
#include "OrriloPlatform/Runtime/ThrottledRead.h"

#include "OrriloPlatform/Runtime/DispatchQueue.h"

ThrottledRead::ThrottledRead(QString queueLabel, int minimumInterval, QObject* owner, Read read)
    : m_queueLabel(std::move(queueLabel)), m_minimumInterval(minimumInterval), m_owner(owner), m_read(std::move(read))
{
    m_due.setSingleShot(true);
    // Because the owner is the context, the timeout runs on the owner's thread and stops once the
    // owner is destroyed.
    QObject::connect(&m_due, &QTimer::timeout, owner, [this] { readWhenDue(); });
}

ThrottledRead::~ThrottledRead() = default;

void ThrottledRead::ask()
{
    m_isReadWanted = true;
    readWhenDue();
}

void ThrottledRead::readWhenDue()
{
    if (!m_isReadWanted || m_isReading)
        return;
    if (m_sinceLastRead.isValid() && m_sinceLastRead.elapsed() < m_minimumInterval) {
        if (!m_due.isActive())
            m_due.start(int(m_minimumInterval - m_sinceLastRead.elapsed()));
        return;
    }
    m_isReadWanted = false;
    m_isReading = true;
    m_sinceLastRead.start();
    if (!m_queue)
        m_queue = std::make_unique<DispatchQueue>(m_queueLabel);
    // The owner holds this read: while the owner lives, so does it.
    m_queue->async([this, owner = m_owner, read = m_read] {
        std::function<void()> answer = read();
        QMetaObject::invokeMethod(
            owner.data(),
            [this, owner, answer = std::move(answer)] {
                // If the owner is gone, this returns before touching this object.
                if (!owner)
                    return;
                m_isReading = false;
                answer();
                // Notices that came during the read ask for one more.
                readWhenDue();
            },
            Qt::QueuedConnection);
    });
}
