// The memory an import of a 10 MB .reg file takes, beside its floor: the file itself, on top of what a
// run of vexa-reg that reads one value takes. Each import runs as a process of its own into a fresh
// store; its peak resident size comes from the kernel (wait4). Two shapes of file: an export of settings
// (binary values of 1592 bytes) and many small values, where what is kept per value weighs most.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t FILE_BYTES = 10'000'000;

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::current_path() / "bench-vexa-reg-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        setenv("VEXA_MACHINE_REGISTRY", (pattern + "/machine.sqlite3").c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Runs vexa-reg with `arguments`, its output thrown away; its peak resident size in bytes.
double peakOfRun(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(VEXA_REG_PROGRAM)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(126);
        }
        execv(VEXA_REG_PROGRAM, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? static_cast<double>(usage.ru_maxrss) * 1024 : -1;
}

// A .reg file of about FILE_BYTES, its values made by `line` from their number.
std::filesystem::path makeFile(const std::string& name, const std::function<std::string(std::size_t)>& line) {
    const std::filesystem::path file = workFolder() / name;
    std::ofstream out(file, std::ios::binary);
    std::size_t written = 0;
    out << "Windows Registry Editor Version 5.00\n";
    for (std::size_t index = 0; written < FILE_BYTES; ++index) {
        std::string text =
            (index % 4000 == 0 ? "\n[HKEY_CURRENT_USER\\Software\\Bench\\Key" + std::to_string(index / 4000) + "]\n"
                               : std::string()) +
            line(index);
        written += text.size();
        out << text;
    }
    return file;
}

std::string buttonRecord(std::size_t index) {
    std::string line = "\"Layer0Button" + std::to_string(index) + "\"=hex:";
    for (int byte = 0; byte < 1592; ++byte) {
        line += (byte % 25 == 24 ? "5a,\\\n  " : "5a,");
    }
    line.back() = '\n';
    return line;
}

std::string smallValue(std::size_t index) {
    return "\"V" + std::to_string(index) + "\"=dword:0000002a\n";
}

void importPeak(benchmark::State& state, const std::function<std::string(std::size_t)>& line) {
    const std::filesystem::path file = makeFile("import.reg", line);
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    const std::filesystem::path store = workFolder() / "vexa";
    double peak = 0;
    double base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(store);
        base = peakOfRun({"query", "HKCU"});
        state.ResumeTiming();
        peak = peakOfRun({"import", file.string()});
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["base_MB"] = base / 1e6;
    // What the import takes beyond a run that reads one value, as a multiple of the file's size.
    state.counters["x_file"] = (peak - base) / fileBytes;
}

void BM_ImportSettingsExport(benchmark::State& state) {
    importPeak(state, buttonRecord);
}

void BM_ImportSmallValues(benchmark::State& state) {
    importPeak(state, smallValue);
}

BENCHMARK(BM_ImportSettingsExport)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSmallValues)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workFolder());
    return 0;
}
