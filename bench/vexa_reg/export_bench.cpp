// `vexa-reg export` of the settings key of a filled store beside `sqlite3 .dump` of the same store
// (goal: at most 1.2 times), each a process of its own writing a new file beside the store, in turn on
// each iteration so that both meet the same machine.

#include "bench/support/filled_settings.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the program (found on PATH) with its output thrown away; its wall time in milliseconds, or a
// negative time when it could not run or failed.
double millisecondsOfRun(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? taken.count() : -1;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BM_ExportBesideSqliteDump(benchmark::State& state) {
    const std::filesystem::path folder = std::getenv("XDG_CONFIG_HOME");
    const std::string store = (folder / "vexa" / "registry.sqlite3").string();
    const std::string file = (folder / "settings.reg").string();
    const std::string dump = (folder / "dump.sql").string();
    std::vector<double> ratios;
    double exportMs = 0;
    double dumpMs = 0;
    for (auto _ : state) {
        std::filesystem::remove(file);
        std::filesystem::remove(dump);
        const double exported =
            millisecondsOfRun({VEXA_REG_PROGRAM, "export", "HKCU\\Software\\Ravezidurir\\Setting", file, "/y"});
        const double dumped = millisecondsOfRun({"sqlite3", "-cmd", ".output " + dump, store, ".dump"});
        if (exported < 0 || dumped < 0) {
            state.SkipWithError(exported < 0 ? "vexa-reg export failed" : "sqlite3 did not run (is it installed?)");
            return;
        }
        ratios.push_back(exported / dumped);
        exportMs += exported;
        dumpMs += dumped;
        state.SetIterationTime((exported + dumped) / 1e3);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["export_ms"] = exportMs / n;
    state.counters["dump_ms"] = dumpMs / n;
    state.counters["ratio_median"] = median(ratios);
    state.counters["goal_ratio"] = 1.2;
}
BENCHMARK(BM_ExportBesideSqliteDump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "bench-vexa-reg-export-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        return 1;
    }
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("VEXA_MACHINE_REGISTRY", (folder + "/machine.sqlite3").c_str(), 1);
    vexa::bench::saveFilledSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
