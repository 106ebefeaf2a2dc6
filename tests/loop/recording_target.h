/*
 * Keeps a log of the messages a target gets: each delivery is stamped with the loop's current time
 * and appended, then passed to an optional callback, and a query picks the arrival times of one
 * message back out of the log.
 */
#pragma once

#include "platform/loop/loop.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vexa::test {

// A window that writes down what it receives, with the loop's time, and can act on each message.
class RecordingTarget : public platform::MessageTarget {
public:
    struct Entry {
        std::uint64_t time;
        std::uint32_t message;
        platform::WParam wParam;
    };

    explicit RecordingTarget(platform::Loop& loop) : m_loop(loop) {}

    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam) override {
        // Logged before the callback runs, so the callback already finds its own message in the
        // log.
        entries.push_back({m_loop.now(), message, wParam});
        if (onMessage) {
            onMessage(message, wParam);
        }
        return 0;
    }

    std::vector<std::uint64_t> timesOf(std::uint32_t message, platform::WParam wParam) const {
        std::vector<std::uint64_t> times;
        for (const Entry& entry : entries) {
            if (entry.message == message && entry.wParam == wParam) {
                times.push_back(entry.time);
            }
        }
        return times;
    }

    std::vector<Entry> entries;
    std::function<void(std::uint32_t, platform::WParam)> onMessage;

private:
    // Held by reference, so the loop must outlive this target.
    platform::Loop& m_loop;
};

} // namespace vexa::test
