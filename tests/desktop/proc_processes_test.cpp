/*
 * Checks how a process gets its name from its command line, its executable link or its comm file.
 * The parser for Windows names is tested alone on raw command lines. The reader then runs on a
 * made-up folder tree, and after that on the real /proc, with this program and a child it starts.
 * A Windows name in the command line wins over the link, and comm serves where there is no link. A
 * process with none of these is left out of the list.
 */
#include "platform/desktop/proc_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

// POSIX has the program declare this variable itself; it passes the test's own environment to the
// child.
extern char** environ;

namespace vexa::platform {
namespace {

using namespace std::string_literals;

TEST(WindowsProgramName, TakesTheFirstArgumentEndingInExe) {
    struct Case {
        const char* name;
        std::string commandLine;
        std::string expected;
    };
    // The s suffix keeps the zero bytes that separate arguments; a plain literal would end at the
    // first one. The name is what follows the last slash or backslash, and .exe must end it: a
    // path ending in My Game\My Game.exe gives My Game.exe, while setup.exe.gz and a bare .exe
    // give nothing.
    const Case cases[] = {
        {"Windows path", "C:\\Games\\game.exe\0"s, "game.exe"},
        {"Unix path, upper case, separate option", "/home/u/.wine/drive_c/x/Game.EXE\0--opt\0"s, "Game.EXE"},
        {"whole command line in one piece", "/home/u/.wine/drive_c/x/Game.EXE --opt"s, "Game.EXE"},
        {"quoted path with blanks", "\"C:\\Program Files\\My Game\\My Game.exe\" -windowed"s, "My Game.exe"},
        {"unquoted folder with blanks", "C:\\Program Files\\Game\\game.exe\0"s, "game.exe"},
        {"loader before the program", "/usr/bin/wine64-preloader\0/usr/lib/wine/wine64\0Z:\\g\\setup.ExE\0"s,
         "setup.ExE"},
        {"first of two", "a\\first.exe\0b\\second.exe\0"s, "first.exe"},
        {"bare file name", "game.exe"s, "game.exe"},
        {"no .exe at all", "/usr/bin/bash\0-c\0ls\0"s, ""},
        {".exe inside a name", "/usr/bin/gzip\0setup.exe.gz\0"s, ""},
        {"nothing before .exe", "C:\\.exe\0.exe\0"s, ""},
        {"empty command line", ""s, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsProgramName(c.commandLine), c.expected) << c.name;
    }
}

// A folder laid out like /proc, with the files the reader looks at.
class FakeProcRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder's real name is known only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-proc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path process(int processId) {
        const auto dir = m_root / std::to_string(processId);
        std::filesystem::create_directories(dir);
        return dir;
    }
    static void write(const std::filesystem::path& file, const std::string& content) {
        std::ofstream(file, std::ios::binary) << content;
    }

    std::filesystem::path m_root;
};

TEST_F(FakeProcRoot, NamesEachProcessAndSkipsTheOnesThatEnded) {
    auto game = process(100);
    write(game / "cmdline", "C:\\x\\game.exe\0"s);
    // A symbolic link may point to a file that does not exist, so none of the programs named here
    // has to be installed.
    std::filesystem::create_symlink("/usr/bin/wine64-preloader", game / "exe");
    write(game / "comm", "game.exe\n");

    auto editor = process(200);
    write(editor / "cmdline", "/usr/bin/editor\0notes.txt\0"s);
    std::filesystem::create_symlink("/usr/bin/editor", editor / "exe");

    // A kernel thread, or a process of another user: no readable executable link.
    auto worker = process(300);
    write(worker / "cmdline", "");
    write(worker / "comm", "kworker/0:1\n");

    process(400); // ended while the list was being taken: its files are gone

    auto replaced = process(500);
    write(replaced / "cmdline", "tool\0"s);
    // Linux adds " (deleted)" to the link once the file of a running program has been removed or
    // replaced. The expected name is plain "tool".
    std::filesystem::create_symlink("/opt/app/tool (deleted)", replaced / "exe");

    // The command line is read only up to 4096 bytes; the argument cut there is not taken for a name.
    auto talkative = process(600);
    // The path and its zero byte take 14 bytes, the filler 4074 and "game.exe" 8, which is 4096
    // exactly. The reading limit thus falls right behind .exe and hides the "-log" that shows this
    // is no program name. The expected name therefore comes from the link.
    std::string longLine = "/usr/bin/long\0"s + std::string(4096 - 14 - 8, 'x') + "game.exe-log\0"s;
    write(talkative / "cmdline", longLine);
    std::filesystem::create_symlink("/usr/bin/long", talkative / "exe");

    // None of these is a process id. "12abc" would pass for 12 if the parser stopped at the first
    // character that is no digit.
    for (const char* other : {"self", "net", "0", "12abc"}) {
        std::filesystem::create_directories(m_root / other);
    }
    write(m_root / "uptime", "1.0 1.0\n");

    ProcProcesses processes(m_root.string());
    auto snapshot = processes.snapshot();
    // A folder is listed in no particular order, so the entries are sorted by id before they are
    // compared.
    std::sort(snapshot.begin(), snapshot.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.processId < b.processId; });
    const std::vector<ProcessEntry> expected{
        {100, "game.exe"}, {200, "editor"}, {300, "kworker/0:1"}, {500, "tool"}, {600, "long"}};
    EXPECT_EQ(snapshot, expected);

    EXPECT_EQ(processes.executableName(100), "game.exe");
    // Folder 400 has no files, 0 is a folder but no valid id, and 700 does not exist; all three
    // give no name.
    EXPECT_FALSE(processes.executableName(400));
    EXPECT_FALSE(processes.executableName(0));
    EXPECT_FALSE(processes.executableName(700));
}

TEST(ProcProcesses, MissingRootGivesAnEmptyList) {
    EXPECT_TRUE(ProcProcesses("/nonexistent/proc").snapshot().empty());
}

TEST(ProcProcesses, FindsThisTestProgramByItsExecutableName) {
    // The expected name is read from the kernel's link, so the test holds whatever the build calls
    // its program.
    const std::string ownName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const auto self = static_cast<ProcessId>(::getpid());
    ProcProcesses processes;
    const auto snapshot = processes.snapshot();
    EXPECT_NE(std::find(snapshot.begin(), snapshot.end(), ProcessEntry{self, ownName}), snapshot.end());
    EXPECT_EQ(processes.executableName(self), ownName);
}

TEST(ProcProcesses, ProgramStartedUnderAWindowsNameIsKnownByItAndGoneAfterItEnds) {
    // A compatibility layer starts its programs with their Windows path as the first argument.
    std::string programName = "C:\\Games\\game.exe";
    std::string seconds = "30";
    char* const arguments[] = {programName.data(), seconds.data(), nullptr};
    pid_t child = 0;
    // The path selects the file to run, while the first argument is merely what the process shows
    // as its command line. The two disagree here, so the result proves that the command line comes
    // first.
    ASSERT_EQ(posix_spawn(&child, "/bin/sleep", nullptr, nullptr, arguments, environ), 0);
    const auto processId = static_cast<ProcessId>(child);

    ProcProcesses processes;
    const auto snapshot = processes.snapshot();
    EXPECT_NE(std::find(snapshot.begin(), snapshot.end(), ProcessEntry{processId, "game.exe"}), snapshot.end());
    EXPECT_EQ(processes.executableName(processId), "game.exe");

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child must have been waited for by now: a killed process keeps its /proc entry until its
    // parent collects it.
    EXPECT_FALSE(processes.executableName(processId));
}

} // namespace
} // namespace vexa::platform
