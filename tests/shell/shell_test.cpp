/*
 * The parts of the shell that can be checked without starting a program are covered here:
 * expanding variables, formatting command lines, recording requests and choosing a shell from a
 * setting. Expansion takes its variables from a lookup function, so most cases use a fixed table
 * instead of the process environment. The recorder gets a clock moved by hand and a sink that
 * keeps lines, which makes its output exact. The choice tests then look at where a request ends
 * up: in a file, in the sink or with the desktop shell.
 */
#include "platform/shell/shell.h"
#include "tests/support/line_recording.h"
#include "tests/support/temp_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace vexa::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(ExpandEnvironment, ReplacesSetVariablesAndKeepsEverythingElse) {
    // The transparent comparator lets the lookup search with a string_view without building a
    // string. NESTED holds a reference itself, to show that inserted values are not scanned again.
    const std::map<std::string, std::string, std::less<>> variables{
        {"ProgramFiles", "/opt"}, {"A", "1"}, {"B", "2"}, {"EMPTY", ""}, {"NESTED", "%A%"}};
    // An absent name gives nullopt and leaves the reference in the text, while a variable set to
    // nothing removes it.
    const EnvironmentLookup lookup = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
    // References are paired from the left: in %A%B% the first two signs enclose A and give 1, and
    // B% remains as plain text because its sign has no partner.
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"", ""},
        {"no references", "no references"},
        {"%ProgramFiles%\\Player\\play.exe", "/opt\\Player\\play.exe"},
        {"%A%%B%", "12"},
        {"x%A%y%B%z", "x1y2z"},
        {"%UNSET%", "%UNSET%"},
        {"a%UNSET%b%A%", "a%UNSET%b1"},
        {"%%", "%%"},
        {"100%", "100%"},
        {"%A", "%A"},
        {"%A%B%", "1B%"},
        {"%EMPTY%x", "x"},
        {"values are not expanded again: %NESTED%", "values are not expanded again: %A%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expandEnvironment(c.text, lookup), c.expanded);
    }
}

TEST(ExpandEnvironment, ProcessNamesMatchExactlyFirstThenWithoutCase) {
    ASSERT_EQ(setenv("VEXA_TEST_MIXED_Case", "mixed", 1), 0);
    // The twins differ only in case, so a search that ignored case from the start could return the
    // wrong one.
    ASSERT_EQ(setenv("VEXA_TEST_TWIN", "upper", 1), 0);
    ASSERT_EQ(setenv("vexa_test_twin", "lower", 1), 0);
    EXPECT_EQ(processEnvironmentValue("vexa_test_mixed_case"), "mixed");
    EXPECT_EQ(processEnvironmentValue("VEXA_TEST_TWIN"), "upper");
    EXPECT_EQ(processEnvironmentValue("vexa_test_twin"), "lower");
    EXPECT_EQ(processEnvironmentValue("VEXA_TEST_NOT_SET"), std::nullopt);
    // With no lookup given, the names come from the process environment, including the match
    // without case.
    EXPECT_EQ(expandEnvironment("%Vexa_Test_Mixed_Case%/x"), "mixed/x");
}

TEST(FormatCommandLine, QuotesOnlyWhereNeeded) {
    // Spaces and tabs cause quoting, and inner quotes get a backslash: say "hi" becomes "say
    // \"hi\"".
    const struct {
        std::vector<std::string> commandLine;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"/opt/vexa/Workbench", "1"}, "/opt/vexa/Workbench 1"},
        {{"/opt/my programs/run", "a b"}, "\"/opt/my programs/run\" \"a b\""},
        {{"prog", ""}, "prog \"\""},
        {{"prog", "say \"hi\""}, "prog \"say \\\"hi\\\"\""},
        {{"prog", "tab\there"}, "prog \"tab\there\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatCommandLine(c.commandLine), c.text);
    }
}

using Recording = test::LineRecording;

TEST(ShellRecorder, WritesOneLinePerRequest) {
    Recording recording;
    auto shell = createShellRecorder(recording.clock(), recording.sink());
    EXPECT_TRUE(shell->open("/home/user/My Documents/notes.txt"));
    // The clock is read at each request, so the line before keeps time 0 and the later ones carry
    // 2000.
    recording.now = 2000;
    EXPECT_TRUE(shell->start({"/opt/vexa/OSD"}));
    EXPECT_TRUE(shell->start({"/opt/vexa/Workbench", "1"}));
    // The line break is recorded as a question mark, otherwise one request would take up two lines
    // of the log.
    EXPECT_TRUE(shell->open("two\nlines"));
    EXPECT_TRUE(shell->open(""));
    EXPECT_THAT(recording.lines, ElementsAre("0 open /home/user/My Documents/notes.txt", "2000 start /opt/vexa/OSD",
                                             "2000 start /opt/vexa/Workbench 1", "2000 open two?lines", "2000 open "));
}

class ShellChoiceTest : public test::TempEnvironment {
protected:
    // Lines arrive here only when the chosen shell records to the sink it was given.
    Recording m_log;
};

TEST_F(ShellChoiceTest, RecordFormAppendsToTheFile) {
    const auto path = root() / "shell.log";
    // The second round opens the same file with a new shell, so its line can follow the first only
    // if the file is appended to, not emptied.
    for (std::int64_t start : {10, 20}) {
        m_log.now = start;
        const ShellChoice choice = createShell("record:" + path.string(), m_log.clock(), m_log.sink());
        EXPECT_EQ(choice.statement, "shell: recording to " + path.string());
        choice.shell->open("https://example.com/");
    }
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    EXPECT_THAT(lines, ElementsAre("10 open https://example.com/", "20 open https://example.com/"));
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(ShellChoiceTest, BadSettingsLogInsteadOfOpening) {
    // The three settings fail in different ways: a file in a directory that does not exist, a
    // record form without a path, and an unknown word.
    for (const std::string& setting : {std::string("record:") + (root() / "missing" / "x.log").string(),
                                       std::string("record:"), std::string("xdg")}) {
        SCOPED_TRACE(setting);
        m_log.lines.clear();
        const ShellChoice choice = createShell(setting, m_log.clock(), m_log.sink());
        EXPECT_THAT(choice.statement, HasSubstr("logged, not opened"));
        choice.shell->start({"/bin/true"});
        // The line in the sink shows that the request reached the fallback recorder; the clock was
        // not moved, hence the 0.
        EXPECT_THAT(m_log.lines, ElementsAre("0 start /bin/true"));
    }
}

TEST_F(ShellChoiceTest, WithoutASettingTheDesktopShellIsUsed) {
    const ShellChoice choice = createShell("", m_log.clock(), m_log.sink());
    ASSERT_NE(choice.shell, nullptr);
    EXPECT_THAT(choice.statement, HasSubstr("xdg-open"));
    // The refusal tells this shell from the recorder, which accepts the same request and would
    // have left a line.
    EXPECT_FALSE(choice.shell->open(""));
    EXPECT_TRUE(m_log.lines.empty());
}

} // namespace
} // namespace vexa::platform
