#include "platform/log/debug_log.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vexa::platform {

namespace {

std::mutex& outputMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> current;
    return current;
}

// Several of the system's lines end in their own line break; standard error gets one per line.
void writeLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

} // namespace

void debugLog(std::string_view line) {
    static const bool enabled = std::getenv("VEXA_DEBUG") != nullptr;
    std::lock_guard lock(outputMutex());
    if (sink()) {
        sink()(std::string(line));
    } else if (enabled) {
        writeLine(line);
    }
}

void debugLogf(const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    debugLog(line);
}

void warningLog(std::string_view line) {
    std::lock_guard lock(outputMutex());
    writeLine(line);
}

void setDebugSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard lock(outputMutex());
    sink() = std::move(newSink);
}

unsigned debugAddress(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

} // namespace vexa::platform
