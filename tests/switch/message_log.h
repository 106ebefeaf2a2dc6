#pragma once

#include "platform/loop/loop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexa::test {

// A window of another program as a test sees it: every message it receives, as one line
// "<message> <wParam> <lParam>" in hexadecimal for the message and decimal for the rest.
class MessageLog : public platform::MessageTarget {
public:
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override {
        char line[96];
        std::snprintf(line, sizeof(line), "0x%X %llu %lld", message, static_cast<unsigned long long>(wParam),
                      static_cast<long long>(lParam));
        lines.emplace_back(line);
        return 0;
    }

    std::vector<std::string> lines;
};

} // namespace vexa::test
