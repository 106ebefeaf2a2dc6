#pragma once

// A shell that starts nothing: it remembers what it was asked to open and answers as the test says.

#include "platform/shell/shell.h"

#include <string>
#include <vector>

namespace vexa::test {

class FakeShell final : public platform::Shell {
public:
    bool open(const std::string& path) override {
        opened.push_back(path);
        return succeeds;
    }
    bool start(const std::vector<std::string>& commandLine) override {
        started.push_back(commandLine);
        return succeeds;
    }

    bool succeeds = true;
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> started;
};

} // namespace vexa::test
