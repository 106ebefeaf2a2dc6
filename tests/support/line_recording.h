#pragma once

// A clock that a test moves by hand, and a sink that keeps every line: what the recorders of the
// platform layer are built with in tests.

#include "platform/record/record_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::test {

struct LineRecording {
    std::int64_t now = 0;
    std::vector<std::string> lines;
    platform::RecordClock clock() {
        return [this] { return now; };
    }
    platform::LineSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

} // namespace vexa::test
