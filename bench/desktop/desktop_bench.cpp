// What the automatic profile switch pays every two seconds to learn the foreground program's name: a whole
// process snapshot, or the one lookup of the foreground process, next to the floor of merely listing /proc.

#include "platform/desktop/proc_processes.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int TARGET_PROCESS_COUNT = 500;

int countProcesses() {
    int count = 0;
    DIR* dir = ::opendir("/proc");
    while (const dirent* entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        count += std::isdigit(static_cast<unsigned char>(entry->d_name[0])) != 0 ? 1 : 0;
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    return count;
}

// Sleeping children that fill the process table up to the target for the whole run; every tenth one
// carries a Windows program name, as under a compatibility layer.
class ProcessCrowd {
public:
    ProcessCrowd() {
        std::string plain = "/bin/sleep";
        std::string windows = "C:\\Games\\game.exe";
        std::string seconds = "600";
        for (int index = countProcesses(); index < TARGET_PROCESS_COUNT; ++index) {
            char* const arguments[] = {index % 10 == 0 ? windows.data() : plain.data(), seconds.data(), nullptr};
            pid_t child = 0;
            if (posix_spawn(&child, "/bin/sleep", nullptr, nullptr, arguments, environ) == 0) {
                m_children.push_back(child);
            }
        }
    }
    ~ProcessCrowd() {
        for (const pid_t child : m_children) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    pid_t last() const { return m_children.empty() ? ::getpid() : m_children.back(); }

private:
    std::vector<pid_t> m_children;
};

ProcessCrowd& crowd() {
    static ProcessCrowd instance;
    return instance;
}

void BM_ListProcFloor(benchmark::State& state) {
    crowd();
    for (auto _ : state) {
        benchmark::DoNotOptimize(countProcesses());
    }
    state.counters["processes"] = countProcesses();
}

void BM_ProcessSnapshot(benchmark::State& state) {
    crowd();
    const vexa::platform::ProcProcesses processes;
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto snapshot = processes.snapshot();
        listed = snapshot.size();
        benchmark::DoNotOptimize(snapshot.data());
    }
    state.counters["processes"] = static_cast<double>(listed);
}

void BM_ForegroundProcessName(benchmark::State& state) {
    const auto processId = static_cast<vexa::platform::ProcessId>(crowd().last());
    const vexa::platform::ProcProcesses processes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(processes.executableName(processId));
    }
    state.counters["processes"] = countProcesses();
}

BENCHMARK(BM_ListProcFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForegroundProcessName)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
