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
#include <map>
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

// Nanoseconds per iteration of each benchmark, for the ratios.
std::map<std::string, double>& timings() {
    static std::map<std::string, double> values;
    return values;
}

// CPU time of this thread, as the benchmark library reports it: other programs on a shared machine
// stretch wall time but not this.
double threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

template <typename Body>
void measure(benchmark::State& state, const char* name, std::size_t bytes, Body body) {
    const double start = threadCpuNanoseconds();
    for (auto _ : state) {
        body();
    }
    timings()[name] = (threadCpuNanoseconds() - start) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadAndConvertFloor(benchmark::State& state) {
    const std::string& path = documentPath();
    const std::size_t size = std::filesystem::file_size(path);
    measure(state, "floor", size, [&] {
        std::u16string text = vexa::platform::utf8ToUtf16(readAll(path));
        benchmark::DoNotOptimize(text.data());
    });
}

void BM_CXmlReader(benchmark::State& state) {
    const std::string& path = documentPath();
    const std::size_t size = std::filesystem::file_size(path);
    measure(state, "reader", size, [&] {
        vexa::CXmlReader reader;
        if (!reader.OpenDocument(path)) {
            state.SkipWithError("document refused");
        }
        benchmark::DoNotOptimize(reader.elementIndex().size());
    });
}

void BM_Expat(benchmark::State& state) {
    const std::string& path = documentPath();
    const std::size_t size = std::filesystem::file_size(path);
    measure(state, "expat", size, [&] {
        const std::string bytes = readAll(path);
        XML_Parser parser = XML_ParserCreate(nullptr);
        std::size_t elements = 0;
        XML_SetUserData(parser, &elements);
        XML_SetStartElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<std::size_t*>(data); });
        if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) != XML_STATUS_OK) {
            state.SkipWithError("expat refused the document");
        }
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(elements);
    });
}

void BM_GetLangText(benchmark::State& state) {
    const std::string path = VEXA_SOURCE_DIR "/resources/Strings.xml";
    measure(state, "lookup", 0, [&] {
        std::u16string text = vexa::GetLangText(path, u"TRAYICON", u"EXIT");
        if (text.empty()) {
            state.SkipWithError("no text");
        }
        benchmark::DoNotOptimize(text.data());
    });
}

// Runs last: the goals as ratios (reader throughput / expat's, at least 2; reader / floor) and the
// lookup time in microseconds (goal under 20).
void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(timings().size());
    }
    auto& t = timings();
    state.counters["reader_vs_expat"] = t["expat"] / t["reader"];
    state.counters["reader_vs_floor"] = t["floor"] / t["reader"];
    state.counters["lookup_us"] = t["lookup"] / 1000.0;
}

} // namespace

BENCHMARK(BM_ReadAndConvertFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CXmlReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLangText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ratios)->Iterations(1);

BENCHMARK_MAIN();
