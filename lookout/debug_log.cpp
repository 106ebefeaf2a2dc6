/*
 * Formats diagnostic lines and hands them to a replaceable sink or, by default, to standard error.
 * One mutex guards both the sink and the output.
 */
#include "lookout/debug_log.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vexa {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> current;
    return current;
}

} // namespace

void debugLog(const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    // A longer text is cut to 511 characters plus the terminating zero.
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // The lock is held while the sink runs, so a sink must not call debugLog or setDebugSink
    // itself.
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(line);
    } else if (std::getenv("VEXA_DEBUG") != nullptr) {
        std::fputs(line, stderr);
        std::fputc('\n', stderr);
    }
}

void setDebugSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

unsigned debugAddress(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

} // namespace vexa
