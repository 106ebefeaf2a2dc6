#pragma once

// Waits for what another thread or program does: looks at the condition every `every` until it holds or
// `limit` has passed. A condition that needs this thread's event loop to deliver lets it deliver itself
// (QCoreApplication::processEvents(), a virtual loop's runUntilIdle()) before it looks.

#include <chrono>
#include <functional>
#include <thread>

namespace vexa::test {

struct Patience {
    std::chrono::milliseconds limit{5000};
    std::chrono::milliseconds every{20};
};

inline bool eventually(const std::function<bool()>& condition, Patience patience = {}) {
    const auto end = std::chrono::steady_clock::now() + patience.limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(patience.every);
    }
    return true;
}

} // namespace vexa::test
