#pragma once

// A command line run through the shell, with what it wrote on the output it was given and how it ended.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vexa::test {

struct CommandRun {
    int exitCode = -1; // -1 when the command did not end by itself (or could not be started)
    std::string output;
};

inline CommandRun runCommand(const std::string& commandLine) {
    CommandRun run;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace vexa::test
