// Parse throughput of the language-file reader on a 10 MB document, side by side with expat and with
// the floor of reading and converting the file; and text lookups on the English language file: a
// repeated one, which reuses the parsed file, beside the floor of asking for the file's identity, and
// a first one, which reads and parses it, beside the floor of reading it.

#include "common/text/lang_text.h"
#include "common/text/xml_reader.h"
#include "platform/text/code_page.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The English file of the source tree: written long before the benchmark runs, so a lookup may reuse it.
constexpr const char* ENGLISH_FILE = VEXA_SOURCE_DIR "/resources/Strings.xml";

constexpr std::size_t DOCUMENT_SIZE = 10 * 1024 * 1024;

// A language file grown to 10 MB: sections of keys with short texts, some references and comments.
const std::string& documentPath() {
    static const std::string path = [] {
        std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STRINGS>\n";
        for (int section = 0; document.size() < DOCUMENT_SIZE; ++section) {
            document += "  <SECTION" + std::to_string(section) + ">\n    <!-- texts of one window -->\n";
            for (int key = 0; key < 40; ++key) {
                document += "    <KEY" + std::to_string(key) + ">Text number " + std::to_string(key) +
                            " of the window &amp; its button, \xC3\xA4\xC3\xB6\xC3\xBC</KEY" + std::to_string(key) +
                            ">\n";
            }
            document += "  </SECTION" + std::to_string(section) + ">\n";
        }
        document += "</STRINGS>\n";
        const std::string file = (std::filesystem::temp_directory_path() / "vexa-bench-text.xml").string();
        std::ofstream(file, std::ios::binary) << document;
        return file;
    }();
    return path;
}

std::string readAll(const std::string& path) {
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
    }
    return bytes;
}

// CPU time of this thread, as the benchmark library reports it: other programs on a shared machine
// stretch wall time but not this.
double threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The four measured tasks; each returns false when its result is wrong.
// The floor: read the file into a buffer and convert it into another, neither cleared first.
bool readAndConvert() {
    const std::string& path = documentPath();
    const std::size_t size = std::filesystem::file_size(path);
    const auto bytes = std::make_unique_for_overwrite<char[]>(size);
    const auto text = std::make_unique_for_overwrite<char16_t[]>(size);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const std::size_t got = std::fread(bytes.get(), 1, size, file);
    std::fclose(file);
    const std::size_t units = vexa::platform::utf8ToUtf16(std::string_view(bytes.get(), got), text.get());
    benchmark::DoNotOptimize(text.get());
    return units > 0;
}

bool parseWithReader() {
    vexa::CXmlReader reader;
    const bool wellFormed = reader.OpenDocument(documentPath());
    benchmark::DoNotOptimize(reader.elementIndex().size());
    return wellFormed;
}

bool parseWithExpat() {
    const std::string bytes = readAll(documentPath());
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::size_t elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(
        parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(data); });
    const bool parsed = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(elements);
    return parsed;
}

bool lookUpText() {
    const std::u16string text = vexa::GetLangText(ENGLISH_FILE, u"TRAYICON", u"EXIT");
    benchmark::DoNotOptimize(text.data());
    return !text.empty();
}

// Two copies of the English file, asked for in turn, so that every lookup is the first one of its file.
const std::string& englishCopy(int which) {
    static const std::array<std::string, 2> paths = [] {
        // A folder of their own, as beside a program: the shared temporary folder sees other programs'
        // files come and go, and each lookup would be told of them.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("vexa-bench-strings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string first = (folder / "vexa-bench-strings-1.xml").string();
        const std::string second = (folder / "vexa-bench-strings-2.xml").string();
        std::filesystem::copy_file(ENGLISH_FILE, first, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(ENGLISH_FILE, second, std::filesystem::copy_options::overwrite_existing);
        return std::array{first, second};
    }();
    return paths[which];
}

bool lookUpFirstText() {
    static int turn = 0;
    turn ^= 1;
    const std::u16string text = vexa::GetLangText(englishCopy(turn), u"TRAYICON", u"EXIT");
    benchmark::DoNotOptimize(text.data());
    return !text.empty();
}

// What every lookup must do to notice a replaced file: ask for its identity.
bool statFile() {
    struct stat status {};
    const bool found = ::stat(ENGLISH_FILE, &status) == 0;
    benchmark::DoNotOptimize(status.st_ino);
    return found;
}

// What a first lookup must do at least: open and read the whole file.
bool readFile() {
    static char buffer[64 * 1024];
    const int fd = ::open(englishCopy(0).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
    return got > 0;
}

template <bool (*Task)()>
void BM_Task(benchmark::State& state, std::size_t bytes) {
    for (auto _ : state) {
        if (!Task()) {
            state.SkipWithError("wrong result");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

std::size_t documentSize() {
    return std::filesystem::file_size(documentPath());
}

void BM_ReadAndConvertFloor(benchmark::State& state) {
    BM_Task<readAndConvert>(state, documentSize());
}

void BM_CXmlReader(benchmark::State& state) {
    BM_Task<parseWithReader>(state, documentSize());
}

void BM_Expat(benchmark::State& state) {
    BM_Task<parseWithExpat>(state, documentSize());
}

void BM_GetLangText(benchmark::State& state) {
    BM_Task<lookUpText>(state, 0);
}

void BM_GetLangTextFirst(benchmark::State& state) {
    BM_Task<lookUpFirstText>(state, 0);
}

void BM_StatFloor(benchmark::State& state) {
    BM_Task<statFile>(state, 0);
}

void BM_ReadFileFloor(benchmark::State& state) {
    BM_Task<readFile>(state, 0);
}

template <bool (*Task)()>
double cpuNanoseconds() {
    const double start = threadCpuNanoseconds();
    Task();
    return threadCpuNanoseconds() - start;
}

template <bool (*Task)()>
double cpuNanosecondsEach(int times) {
    const double start = threadCpuNanoseconds();
    for (int time = 0; time < times; ++time) {
        Task();
    }
    return (threadCpuNanoseconds() - start) / times;
}

// The goals as counters, from rounds that run each task beside its floor, so that a change in the
// machine's load touches both alike: reader_vs_expat (throughput of the reader over expat's, goal at
// least 2), reader_vs_floor; lookup_us (a repeated GetLangText, goal under 2) with lookup_vs_stat, and
// first_lookup_us (a GetLangText that reads and parses the file, goal under 20) with first_vs_read.
void BM_Ratios(benchmark::State& state) {
    constexpr int ROUNDS = 10;
    constexpr int LOOKUPS = 2000;
    double floor = 0;
    double reader = 0;
    double expat = 0;
    double lookup = 0;
    double statFloor = 0;
    double firstLookup = 0;
    double readFloor = 0;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            floor += cpuNanoseconds<readAndConvert>();
            reader += cpuNanoseconds<parseWithReader>();
            expat += cpuNanoseconds<parseWithExpat>();
            lookup += cpuNanosecondsEach<lookUpText>(LOOKUPS);
            statFloor += cpuNanosecondsEach<statFile>(LOOKUPS);
            firstLookup += cpuNanosecondsEach<lookUpFirstText>(LOOKUPS / 10);
            readFloor += cpuNanosecondsEach<readFile>(LOOKUPS / 10);
        }
    }
    const double rounds = ROUNDS * static_cast<double>(state.iterations());
    state.counters["reader_vs_expat"] = expat / reader;
    state.counters["reader_vs_floor"] = floor / reader;
    state.counters["lookup_us"] = lookup / rounds / 1000.0;
    state.counters["lookup_vs_stat"] = lookup / statFloor;
    state.counters["first_lookup_us"] = firstLookup / rounds / 1000.0;
    state.counters["first_vs_read"] = firstLookup / readFloor;
}

} // namespace

BENCHMARK(BM_ReadAndConvertFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CXmlReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLangText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLangTextFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFileFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratios)->Iterations(1);

BENCHMARK_MAIN();
