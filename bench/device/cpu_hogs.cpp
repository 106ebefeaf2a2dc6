#include "bench/device/cpu_hogs.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace vexa::bench {

namespace {

[[noreturn]] void spin() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    volatile unsigned long turns = 0;
    for (;;) {
        turns = turns + 1;
    }
}

} // namespace

CpuHogs::CpuHogs(int perCore) {
    const int hogs = perCore * static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 0; i < hogs; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            spin();
        }
        if (pid > 0) {
            m_hogs.push_back(pid);
        }
    }
}

CpuHogs::~CpuHogs() {
    for (const pid_t pid : m_hogs) {
        kill(pid, SIGKILL);
    }
    for (const pid_t pid : m_hogs) {
        waitpid(pid, nullptr, 0);
    }
}

} // namespace vexa::bench
