// Parse throughput of the language-file reader on a 10 MB document, side by side with expat and with
// the floor of reading and converting the file; and one text lookup on the English language file.

#include "common/text/lang_text.h"
#include "common/text/xml_reader.h"
#include "platform/text/code_page.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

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
    const std::u16string text = vexa::GetLangText(VEXA_SOURCE_DIR "/resources/Strings.xml", u"TRAYICON", u"EXIT");
    benchmark::DoNotOptimize(text.data());
    return !text.empty();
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

template <bool (*Task)()>
double cpuNanoseconds() {
    const double start = threadCpuNanoseconds();
    Task();
    return threadCpuNanoseconds() - start;
}

// The goals as counters, from rounds that run the floor, the reader and expat one after the other, so
// that a change in the machine's load touches all three alike: reader_vs_expat (throughput of the reader
// over expat's, goal at least 2), reader_vs_floor, and lookup_us (one GetLangText, goal under 20).
void BM_Ratios(benchmark::State& state) {
    constexpr int ROUNDS = 10;
    constexpr int LOOKUPS = 2000;
    double floor = 0;
    double reader = 0;
    double expat = 0;
    double lookups = 0;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            floor += cpuNanoseconds<readAndConvert>();
            reader += cpuNanoseconds<parseWithReader>();
            expat += cpuNanoseconds<parseWithExpat>();
        }
        const double start = threadCpuNanoseconds();
        for (int lookup = 0; lookup < LOOKUPS; ++lookup) {
            lookUpText();
        }
        lookups += threadCpuNanoseconds() - start;
    }
    state.counters["reader_vs_expat"] = expat / reader;
    state.counters["reader_vs_floor"] = floor / reader;
    state.counters["lookup_us"] = lookups / (LOOKUPS * 1000.0 * static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_ReadAndConvertFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CXmlReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLangText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratios)->Iterations(1);

BENCHMARK_MAIN();
