#pragma once

// Busy processes at normal priority, so many per core, for the figures of an oversubscribed machine:
// the work a key competes with for the run queue. They end with the object, and with the benchmark if it
// dies first.

#include <sys/types.h>

#include <vector>

namespace vexa::bench {

class CpuHogs {
public:
    explicit CpuHogs(int perCore);
    ~CpuHogs();
    CpuHogs(const CpuHogs&) = delete;
    CpuHogs& operator=(const CpuHogs&) = delete;

    int count() const { return static_cast<int>(m_hogs.size()); }

private:
    std::vector<pid_t> m_hogs;
};

} // namespace vexa::bench
