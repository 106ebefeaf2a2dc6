#pragma once

// Waits up to five seconds for something another program does, looking every 20 ms.

#include <chrono>
#include <functional>
#include <thread>

namespace vexa::test {

inline bool eventually(const std::function<bool()>& condition) {
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

} // namespace vexa::test
