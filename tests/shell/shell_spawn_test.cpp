#include "platform/shell/shell.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

namespace vexa::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// This is an upper bound for slow machines; polling stops as soon as the output exists, so a
// passing test does not wait this long.
constexpr auto WAIT_LIMIT = std::chrono::seconds(10);

// Scripts stand in for programs and for the desktop's opener; each writes what it saw to a file
// that appears in one piece when the script is done.
class ShellSpawnTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        // One line is printed per argument, so an argument split at a space would show up as two
        // lines.
        m_opener = writeScript("opener", "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done");
        m_shell = createDesktopShell(m_opener.string());
    }

    // A script whose standard output goes to <name>.out.
    fs::path writeScript(const std::string& name, const std::string& body) {
        const fs::path script = root() / name;
        const fs::path out = root() / (name + ".out");
        // The braces put the whole body under one redirection, and the final mv is a rename within
        // one directory, so a poller cannot see half the output. The temporary stream closes at
        // the end of this statement, before the script can be run. The paths sit in single quotes,
        // so the root must not contain one.
        std::ofstream(script) << "#!/bin/sh\n{\n"
                              << body << "\n} > '" << out.string() << ".part'\nmv '" << out.string() << ".part' '"
                              << out.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    // The lines the script of that name wrote; nothing when it did not run within the limit.
    std::optional<std::vector<std::string>> outputOf(const std::string& name) {
        const fs::path out = root() / (name + ".out");
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!fs::exists(out)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream file(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        // Without this, a second run of the same script would be answered with the lines of the
        // first.
        fs::remove(out);
        return lines;
    }

    fs::path m_opener;
    std::unique_ptr<Shell> m_shell;
};

TEST_F(ShellSpawnTest, ExecutableStartsDetachedInASessionOfItsOwn) {
    // Field 6 of the stat line is the session id. Cutting at spaces works because the script's
    // name, which is field 2, contains none.
    const fs::path program = writeScript("program", "echo $$; cut -d' ' -f6 /proc/$$/stat");
    ASSERT_TRUE(m_shell->open(program.string()));
    const auto lines = outputOf("program");
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2U);
    const std::string pid = (*lines)[0];
    // A session's id is the process id of its leader, so equal numbers mean that the program leads
    // one.
    EXPECT_EQ((*lines)[1], pid) << "the program leads its own session";
    EXPECT_NE(std::to_string(getsid(0)), pid);
    EXPECT_FALSE(fs::exists(root() / "opener.out"));
}

// The process of ours running `/bin/sleep SECONDS`, found by its command line.
std::optional<pid_t> sleeperOf(const std::string& seconds) {
    const std::string wanted = std::string("/bin/sleep") + '\0' + seconds + '\0';
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string line{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (line == wanted) {
            return static_cast<pid_t>(std::stol(entry.path().filename().string()));
        }
    }
    return std::nullopt;
}

// Whether the process waits in its sleep: past its own start-up, which opens and closes files of its
// own (the locale's), so that what it has open then is what it was given.
bool sleeping(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/wchan");
    const std::string wait{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return wait.find("nanosleep") != std::string::npos;
}

// The files a process has open, by descriptor.
std::map<std::string, std::string> openFiles(const std::string& process) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator("/proc/" + process + "/fd")) {
        files[entry.path().filename().string()] = fs::read_symlink(entry.path()).string();
    }
    return files;
}

// A started program held the pipe of whoever started Lookout open after Lookout ended, and could
// write into Lookout's log: it gets /dev/null for its standard files and nothing else of ours. A
// program of the suite shares our output and error, where its messages belong, and nothing else.
TEST_F(ShellSpawnTest, AStartedProgramHasOnlyItsStandardFiles) {
    using Files = std::map<std::string, std::string>;
    const Files ours = openFiles("self");
    const struct {
        const char* name;
        bool (platform::Shell::*start)(const std::vector<std::string>&);
        Files expected;
    } cases[] = {
        {"any program", &Shell::start, {{"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}}},
        {"a program of the suite",
         &Shell::startCompanion,
         {{"0", "/dev/null"}, {"1", ours.at("1")}, {"2", ours.at("2")}}},
    };
    // A descriptor left open across exec by mistake must not reach the program either.
    const int inheritable = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(inheritable, 3);
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round's program is told from the earlier one, which may not have ended yet.
        const std::string seconds = std::to_string(60 + getpid() % 1000) + "." + std::to_string(++round);
        ASSERT_TRUE((m_shell.get()->*c.start)({"/bin/sleep", seconds}));
        // posix_spawn returns once the program runs, with its files as the program will have them.
        const std::optional<pid_t> pid = sleeperOf(seconds);
        ASSERT_TRUE(pid.has_value());
        ASSERT_TRUE(test::eventually([&] { return sleeping(*pid); }));
        const Files files = openFiles(std::to_string(*pid));
        ::kill(*pid, SIGKILL);
        EXPECT_EQ(files, c.expected);
    }
    ::close(inheritable);
}

TEST_F(ShellSpawnTest, DocumentsFoldersAndAddressesGoToTheOpenerAsOneArgument) {
    // If this name went through a command interpreter, it would be split at the spaces and the
    // semicolon, and the substitution would create a file called pwned.
    const fs::path document = root() / "my doc; $(touch pwned) 'q' \"d\".txt";
    std::ofstream(document) << "text";
    const fs::path folder = root() / "a folder";
    fs::create_directory(folder);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"document with shell characters", document.string()},
        {"folder", folder.string()},
        {"web address", "https://example.com/a b?x=1&y=$(id)"},
        {"mail address", "mailto:someone@example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_shell->open(c.path));
        EXPECT_THAT(outputOf("opener"), ::testing::Optional(ElementsAre(c.path)));
    }
    // A stray touch would create the file in the working directory of whatever ran it, so both
    // likely places are checked.
    EXPECT_FALSE(fs::exists(root() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(ShellSpawnTest, RelativeDocumentIsGivenAbsoluteSoItIsNeverAnOption) {
    // The relative name below is resolved against the working directory, so that has to be the
    // root first.
    fs::current_path(root());
    std::ofstream("--help") << "text";
    ASSERT_TRUE(m_shell->open("--help"));
    EXPECT_THAT(outputOf("opener"), ::testing::Optional(ElementsAre((root() / "--help").string())));
}

TEST_F(ShellSpawnTest, NothingStartsForEmptyOrMissingPaths) {
    EXPECT_FALSE(m_shell->open(""));
    EXPECT_FALSE(m_shell->open((root() / "missing.txt").string()));
    // Here this is just a relative file name with backslashes in it, and no such file exists.
    EXPECT_FALSE(m_shell->open("C:\\Program Files\\Player\\play.exe"));
    EXPECT_FALSE(m_shell->start({}));
    EXPECT_FALSE(m_shell->start({""}));
    EXPECT_FALSE(m_shell->start({(root() / "missing").string()}));
    EXPECT_FALSE(fs::exists(root() / "opener.out"));
}

TEST_F(ShellSpawnTest, StartPassesEachArgumentAsGiven) {
    const fs::path program = writeScript("program", "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done");
    ASSERT_TRUE(m_shell->start({program.string(), "1", "two words", "$HOME", ""}));
    EXPECT_THAT(outputOf("program"), ::testing::Optional(ElementsAre("1", "two words", "$HOME", "")));
}

TEST_F(ShellSpawnTest, BareProgramNamesAreFoundOnThePath) {
    const fs::path bin = root() / "bin";
    fs::create_directory(bin);
    const fs::path program = writeScript("program", "echo ran");
    // The output path was fixed when the script was written, so the renamed script still reports
    // to program.out.
    fs::rename(program, bin / "vexa-test-program");
    // The system directories stay on the path because the script itself calls mv.
    ASSERT_EQ(setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1), 0);
    ASSERT_TRUE(m_shell->open("vexa-test-program"));
    EXPECT_THAT(outputOf("program"), ::testing::Optional(ElementsAre("ran")));
    ASSERT_TRUE(m_shell->start({"vexa-test-program", "x"}));
    EXPECT_THAT(outputOf("program"), ::testing::Optional(ElementsAre("ran")));
}

} // namespace
} // namespace vexa::platform
