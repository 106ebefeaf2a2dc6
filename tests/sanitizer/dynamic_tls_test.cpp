// The sanitizer build's leak check at exit must never die by chance. The runtime of GCC up to 13 takes
// a dynamic thread-local block that malloc happened to place 16 bytes into a page for one with an old C
// library's header, reads the words before it as the block's bounds and scans there: the tracer dies
// ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error") after the tests passed,
// in a run that loaded a plug-in with thread-local data there. The suite's environment turns the
// runtime's tracking of those blocks off (the blocks are still found through the C library's own
// pointers to them); this places one there every time.

#include "tests/support/command_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Standard output and error of the probe.
vexa::test::CommandRun runProbe() {
    return vexa::test::runCommand(std::string(TLS_PROBE) + " " + TLS_MODULE + " 2>&1");
}

TEST(SanitizerEnvironment, TheLeakCheckSurvivesADynamicThreadLocalBlockWhereTheRuntimeExpectsAHeader) {
    const vexa::test::CommandRun run = runProbe();
    if (run.output.find("16\n") != 0) {
        GTEST_SKIP() << "the block could not be placed where the runtime mistakes it: " << run.output;
    }
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "16\n");
}

} // namespace
