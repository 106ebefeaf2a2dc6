// The sanitizer build's leak check at exit must never die by chance. The runtime of GCC up to 13 takes
// a dynamic thread-local block that malloc happened to place 16 bytes into a page for one with an old C
// library's header, reads the words before it as the block's bounds and scans there: the tracer dies
// ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error") after the tests passed,
// in a run that loaded a plug-in with thread-local data there. The suite's environment turns the
// runtime's tracking of those blocks off (the blocks are still found through the C library's own
// pointers to them); this places one there every time.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int exitCode;
    std::string output; // standard output and error
};

Outcome runProbe() {
    const std::string command = std::string(TLS_PROBE) + " " + TLS_MODULE + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
        output += chunk;
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(SanitizerEnvironment, TheLeakCheckSurvivesADynamicThreadLocalBlockWhereTheRuntimeExpectsAHeader) {
    const Outcome run = runProbe();
    if (run.output.find("16\n") != 0) {
        GTEST_SKIP() << "the block could not be placed where the runtime mistakes it: " << run.output;
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "16\n");
}

} // namespace
