#pragma once

#include "driver/driver_client.h"

#include <sstream>
#include <string>
#include <vector>

namespace vexa::test {

// What the serving driver answers to one command line, or "(no driver)".
inline std::string command(const std::string& line) {
    const auto reply = driver::sendCommand(line);
    return reply ? reply->text : "(no driver)";
}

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

// The record's lines for the driver link opening and closing its `connection`-th connection.
inline std::vector<std::string> openSequence(int connection) {
    const std::string id = std::to_string(connection);
    return {id + " open", id + " IOCTL_SET_SEMAPHORE in=4 out=0 ok", id + " IOCTL_START in=0 out=0 ok"};
}

inline std::vector<std::string> closeSequence(int connection) {
    const std::string id = std::to_string(connection);
    return {id + " IOCTL_SET_BLOCK in=52 out=0 ok", id + " IOCTL_RELEASE in=0 out=0 ok", id + " close"};
}

inline std::vector<std::string> operator+(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace vexa::test
