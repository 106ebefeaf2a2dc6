#include "tests/support/command_run.h"
#include "tests/support/temp_environment.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

using ToolRun = test::CommandRun;

ToolRun vexaLang(const std::string& arguments) {
    return test::runCommand((test::programDir() / "vexa-lang").string() + " " + arguments + " 2>&1");
}

class VexaLang : public test::TempEnvironment {
protected:
    // Returns the path already in single quotes, ready for the command line. A second call in the
    // same test overwrites the first file.
    std::string file(std::string_view content) const {
        const std::string path = (root() / "Strings.xml").string();
        test::writeFile(path, content);
        return "'" + path + "'";
    }
};

TEST_F(VexaLang, CheckAcceptsTheEnglishFile) {
    const ToolRun run = vexaLang("check '" + (test::dataDir() / "Strings.xml").string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("140 of 140 texts present"), std::string::npos) << run.output;
}

TEST_F(VexaLang, CheckShowsTheFirstErrorOfARefusedFile) {
    const ToolRun run = vexaLang("check " + file("<STRINGS><MAIN></STRINGS>"));
    EXPECT_EQ(run.exitCode, 1);
    // The 25 characters are 9 + 6 + 10 for the three tags. MAIN starts at 9; the end tag starts at
    // 15, and its reported offset 16 is that of the slash.
    EXPECT_NE(run.output.find("UTF-8 length 25 to 25 wide chars End tag 'STRINGS' at offset 16 does not match "
                              "start tag 'MAIN' at offset 9"),
              std::string::npos)
        << run.output;
}

TEST_F(VexaLang, CheckListsMissingAndEmptyTexts) {
    const ToolRun run = vexaLang("check " + file("<STRINGS><MAIN><NAME>Vexa</NAME><OK/></MAIN></STRINGS>"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.find("missing or empty: MAIN/NAME"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("missing or empty: MAIN/OK\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("missing or empty: TRAYICON/EXIT\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 of 140 texts present"), std::string::npos) << run.output;
}

TEST_F(VexaLang, CheckOfAMissingFileFails) {
    const ToolRun run = vexaLang("check /nonexistent/Strings.xml");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("No such file or directory"), std::string::npos) << run.output;
}

TEST_F(VexaLang, GetPrintsOneTextAsUtf8WithoutNewline) {
    const std::string path = file("<R><MAIN><NAME> Vexa &amp; &#x1F600;\n</NAME><EMPTY></EMPTY></MAIN></R>");
    struct Case {
        const char* arguments;
        int exitCode;
        std::string output;
    };
    // The final newline in the first case belongs to the stored text. An empty text and a missing
    // one look alike to the caller: code 1 and no output.
    const Case cases[] = {
        {"MAIN NAME", 0, " Vexa & \xF0\x9F\x98\x80\n"},
        {"MAIN EMPTY", 1, ""},
        {"MAIN MISSING", 1, ""},
        {"main NAME", 1, ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = vexaLang("get " + path + " " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.output, c.output) << c.arguments;
    }
}

TEST_F(VexaLang, WrongArgumentsPrintUsage) {
    // "get a b" is one argument short, as get needs a file, a section and a key.
    for (const char* arguments : {"", "check", "get a b", "frobnicate x"}) {
        const ToolRun run = vexaLang(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.output.find("usage: vexa-lang"), std::string::npos) << arguments;
    }
}

} // namespace
} // namespace vexa
