#pragma once

// The shell's "open" of a file, folder or web address, program starts by command line, and the
// expansion of %NAME% environment references in stored paths.

#include "platform/record/record_sink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

class Shell {
public:
    virtual ~Shell() = default;

    // An executable file (a path, or a bare name found on PATH) is started; an existing document or
    // folder and a web or mail address go to the desktop's opener. False when nothing was started.
    virtual bool open(const std::string& path) = 0;

    // Starts a program with its arguments, each one argument as given.
    virtual bool start(const std::vector<std::string>& commandLine) = 0;

    // Starts another program of this suite as `start` does, except that it shares this program's
    // standard output and error, where its messages belong. Where nothing is started for real it is
    // `start`.
    virtual bool startCompanion(const std::vector<std::string>& commandLine) { return start(commandLine); }
};

// Starts programs detached, each in a session of its own, so that they outlive this program and
// never receive its terminal's signals, with /dev/null for their standard files (a companion keeps our
// output and error) and no other descriptor of ours. Documents go to the opener program, as one
// argument.
std::unique_ptr<Shell> createDesktopShell(std::string opener = "xdg-open");

// Starts nothing; writes "<ms> open <path>" or "<ms> start <command line>" per request.
std::unique_ptr<Shell> createShellRecorder(RecordClock clock, LineSink sink);

// A command line for people to read: arguments joined by blanks, quoted where they hold a blank, a
// quote or nothing.
std::string formatCommandLine(const std::vector<std::string>& commandLine);

// The value of an environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// This process's environment. Names are looked up exactly first, then without regard to case,
// because stored paths come from a system whose variable names are case-insensitive.
std::optional<std::string> processEnvironmentValue(std::string_view name);

// Replaces each %NAME% by the variable's value. A reference to a variable that is not set, "%%" and
// a lone % stay as written; values are not expanded again.
std::string expandEnvironment(std::string_view text, const EnvironmentLookup& lookup = processEnvironmentValue);

// The desktop shell, or the recorder that VEXA_SHELL=record:FILE asks for, with one line saying which.
// Any other VEXA_SHELL value starts nothing and logs the requests.
struct ShellChoice {
    std::unique_ptr<Shell> shell;
    std::string statement;
};
ShellChoice createShell(const std::string& setting, RecordClock clock, LineSink log);

// createShell with this process's VEXA_SHELL; one shell serves the whole program.
ShellChoice createShellFromEnvironment(RecordClock clock, LineSink log);

} // namespace vexa::platform
