#pragma once

#include <QList>

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A parallel load: one busy-looping process per processor this process may run on (run the
// benchmark under `taskset -c 0,1` to load two), at nice 0. They end with the object, or with
// this process should it die first.
class BusyLoad
{
public:
    explicit BusyLoad(bool enabled)
    {
        if (!enabled)
            return;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
        for (int i = 0; i < processors; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                setpriority(PRIO_PROCESS, 0, 0);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (child > 0)
                m_children.append(child);
        }
    }
    ~BusyLoad()
    {
        for (pid_t child : m_children)
            ::kill(child, SIGKILL);
        for (pid_t child : m_children)
            ::waitpid(child, nullptr, 0);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    qsizetype processes() const { return m_children.size(); }

private:
    QList<pid_t> m_children;
};
