#pragma once

// The client side of the driver's control socket, as `vexa-driver press 30` uses it: one command line
// to the serving driver, its reply back.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexa::driver {

struct CommandReply {
    bool ok = false;
    std::string text;
};

// Nothing when no driver serves (or it went away before answering).
std::optional<CommandReply> sendCommand(const std::string& line);

// A `vexa-driver serve` started as a child process, for tests and benchmarks: it is ended with SIGTERM
// when the object goes.
class DriverProcess {
public:
    // The simulated keyboard alone, so that no test takes a keyboard of the machine. `quiet` sends the
    // driver's own log to /dev/null instead of this process's standard error.
    explicit DriverProcess(const std::filesystem::path& program, bool quiet = false);
    // `serve` with these arguments, its log written to the file `log`.
    DriverProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& log);
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Whether it serves (its status command answers) within a few seconds of the start.
    bool serving() const { return m_serving; }
    // Ends it (SIGTERM, or SIGKILL for `abruptly`) and waits for it.
    void stop(bool abruptly = false);

private:
    void start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& log);

    pid_t m_pid = -1;
    bool m_serving = false;
};

} // namespace vexa::driver
