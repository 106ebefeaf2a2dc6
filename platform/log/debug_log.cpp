/*
 * Writes each line to standard error under one shared mutex, so lines from different threads do
 * not mix.
 */
#include "platform/log/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vexa::platform {

namespace {

std::mutex& outputMutex() {
    static std::mutex mutex;
    return mutex;
}

void writeLine(std::string_view line) {
    std::lock_guard lock(outputMutex());
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

} // namespace

void debugLog(std::string_view line) {
    // Evaluated on the first call only: setting the variable later changes nothing, and an empty
    // value still counts as set.
    static const bool enabled = std::getenv("VEXA_DEBUG") != nullptr;
    if (enabled) {
        writeLine(line);
    }
}

void warningLog(std::string_view line) {
    writeLine(line);
}

} // namespace vexa::platform
