#pragma once

#include "driver/driver_client.h"

#include <sstream>
#include <string>
#include <vector>

namespace vexa::test {

// The serving driver's record of the control requests it received, one line each.
inline std::vector<std::string> requestRecord() {
    const auto reply = driver::sendCommand("requests");
    std::vector<std::string> lines;
    std::istringstream text(reply ? reply->text : std::string{});
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace vexa::test
