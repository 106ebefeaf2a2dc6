// The description of a native program, found among the desktop's entries: 1,000 entries of 60 KB
// that start other programs and 2,000 of 250 KB (sparse files, skipped by their size), with the
// program's own entry last in name order. Beside it, the floor of listing the folder and reading
// every entry within the size bound.

#include "platform/shell/executable_description.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int NEAR_LIMIT_ENTRIES = 1000;
constexpr std::size_t NEAR_LIMIT_SIZE = 60 * 1024;
constexpr int OVERSIZED_ENTRIES = 2000;
constexpr off_t OVERSIZED_SIZE = 250 * 1024;

struct Desktop {
    fs::path root;
    fs::path program;
    fs::path applications;
};

// A translated entry of `size` bytes whose Exec starts `program`.
std::string entryText(const std::string& program, std::size_t size) {
    std::string text = "[Desktop Entry]\nType=Application\nName=Other\nExec=" + program + " %F\n";
    for (int line = 0; text.size() < size; ++line) {
        text += "Comment[x" + std::to_string(line) + "]=A description of the program in one more language\n";
    }
    return text;
}

const Desktop& desktop() {
    static const Desktop made = [] {
        Desktop result;
        result.root = fs::temp_directory_path() / "vexa-bench-description";
        fs::remove_all(result.root);
        result.applications = result.root / "data" / "applications";
        fs::create_directories(result.applications);
        fs::create_directories(result.root / "bin");
        result.program = result.root / "bin" / "editor";
        std::ofstream(result.program) << "#!/bin/sh\n";
        fs::permissions(result.program, fs::perms::owner_all);
        for (int index = 0; index < NEAR_LIMIT_ENTRIES; ++index) {
            std::ofstream(result.applications / ("near-" + std::to_string(index) + ".desktop"))
                << entryText("other-" + std::to_string(index % 50), NEAR_LIMIT_SIZE);
        }
        for (int index = 0; index < OVERSIZED_ENTRIES; ++index) {
            const fs::path path = result.applications / ("over-" + std::to_string(index) + ".desktop");
            std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Big\nExec=editor\n";
            if (truncate(path.c_str(), OVERSIZED_SIZE) != 0) {
                std::abort();
            }
        }
        std::ofstream(result.applications / "zz-editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=editor %F\n";
        return result;
    }();
    return made;
}

void BM_DescriptionAmongThousandsOfEntries(benchmark::State& state) {
    const Desktop& files = desktop();
    const vexa::platform::EnvironmentLookup environment =
        [&files](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_DATA_HOME" || name == "XDG_DATA_DIRS") {
            return (files.root / "data").string();
        }
        if (name == "PATH") {
            return (files.root / "bin").string();
        }
        return std::nullopt;
    };
    for (auto _ : state) {
        const std::u16string description = vexa::platform::executableDescription(files.program.string(), environment);
        if (description != u"Text Editor") {
            state.SkipWithError("the program's own entry was not found");
            return;
        }
        benchmark::DoNotOptimize(description);
    }
}
BENCHMARK(BM_DescriptionAmongThousandsOfEntries)->Unit(benchmark::kMillisecond);

// Listing the folder and reading each entry that the bound lets through, and nothing else.
void BM_FloorReadingTheEntriesWithinTheBound(benchmark::State& state) {
    const Desktop& files = desktop();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(files.applications)) {
            if (entry.file_size() > buffer.size()) {
                continue;
            }
            const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            total += static_cast<std::size_t>(std::max<ssize_t>(0, read(fd, buffer.data(), buffer.size())));
            close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FloorReadingTheEntriesWithinTheBound)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
