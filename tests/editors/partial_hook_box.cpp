// A hook library without "SetHookStatus", for the loader's tests. It notes the calls it receives.

#include <cstdint>
#include <string>

namespace {
std::string g_calls;
}

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

PARTIAL_EXPORT int installhook(std::intptr_t window) {
    g_calls += "installhook(" + std::to_string(window) + ") ";
    return 1;
}

PARTIAL_EXPORT int removehook() {
    g_calls += "removehook() ";
    return 1;
}

PARTIAL_EXPORT const char* partialHookCalls() {
    return g_calls.c_str();
}
