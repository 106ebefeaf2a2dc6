#include "platform/shell/executable_search.h"
#include "platform/shell/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace vexa::platform {

namespace {

// "scheme://..." with a scheme of a letter followed by letters, digits, "+", "-" or ".", or a mail address.
bool isAddress(const std::string& path) {
    if (path.starts_with("mailto:")) {
        return true;
    }
    const auto separator = path.find("://");
    if (separator == std::string::npos || separator == 0 || std::isalpha(static_cast<unsigned char>(path[0])) == 0) {
        return false;
    }
    for (std::size_t i = 1; i < separator; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

enum class Output {
    Discarded, // any program: one that inherited our output would keep the pipe of whoever started us
               // open after we end, and write into our log
    Shared,    // a program of this suite, whose messages belong to our log
};

// The child gets a session of its own, default signal handling, no blocked signals, standard input
// from /dev/null, its output as `output` says and no other descriptor of ours. A thread of ours
// collects its exit status, so that no finished program is left as a zombie.
bool spawnDetached(const std::vector<std::string>& commandLine, bool searchPath, Output output = Output::Discarded) {
    std::vector<char*> argv;
    for (const std::string& argument : commandLine) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output == Output::Discarded) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    pid_t pid = -1;
    const int result = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                                  : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        return false;
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

class DesktopShell final : public Shell {
public:
    explicit DesktopShell(std::string opener) : m_opener(std::move(opener)) {}

    bool open(const std::string& path) override {
        if (path.empty()) {
            return false;
        }
        if (isAddress(path)) {
            return spawnDetached({m_opener, path}, true);
        }
        const char* searchPath = std::getenv("PATH");
        if (const auto program = findExecutable(path, searchPath == nullptr ? DEFAULT_SEARCH_PATH : searchPath)) {
            return spawnDetached({*program}, false);
        }
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
            return false;
        }
        // An absolute path can never be taken for one of the opener's options.
        return spawnDetached({m_opener, std::filesystem::absolute(path, error).string()}, true);
    }

    bool start(const std::vector<std::string>& commandLine) override {
        return startWith(commandLine, Output::Discarded);
    }

    bool startCompanion(const std::vector<std::string>& commandLine) override {
        return startWith(commandLine, Output::Shared);
    }

private:
    static bool startWith(const std::vector<std::string>& commandLine, Output output) {
        if (commandLine.empty() || commandLine.front().empty()) {
            return false;
        }
        return spawnDetached(commandLine, commandLine.front().find('/') == std::string::npos, output);
    }

    std::string m_opener;
};

} // namespace

std::unique_ptr<Shell> createDesktopShell(std::string opener) {
    return std::make_unique<DesktopShell>(std::move(opener));
}

} // namespace vexa::platform
