#include "OrriloPlatform/Runtime/ProcessStartTime.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace ProcessStartTime {

std::optional<QDateTime> current()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    // The command name in parentheses may hold spaces and parentheses itself: the fields after it
    // start at the last closing one. The start time is field 22, the 20th after the name.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype startTimeField = 19;
    if (fields.size() <= startTimeField)
        return std::nullopt;
    bool valid = false;
    const qulonglong ticks = fields[startTimeField].toULongLong(&valid);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec sinceBoot{};
    timespec wall{};
    if (!valid || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0
        || ::clock_gettime(CLOCK_REALTIME, &wall) != 0)
        return std::nullopt;
    // The start time counts from boot on the clock that goes on during suspend.
    const qint64 startedAfterBoot = qint64(ticks) * 1000 / ticksPerSecond;
    const qint64 nowAfterBoot = qint64(sinceBoot.tv_sec) * 1000 + sinceBoot.tv_nsec / 1'000'000;
    const qint64 nowOnWall = qint64(wall.tv_sec) * 1000 + wall.tv_nsec / 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(nowOnWall - (nowAfterBoot - startedAfterBoot), Qt::UTC);
}

} // namespace ProcessStartTime
