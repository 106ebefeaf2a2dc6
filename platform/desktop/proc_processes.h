#pragma once

// The running processes as a proc file system shows them. A process's name is the file name of its
// executable; a Windows program run through a compatibility layer is named after the ".exe" on its command
// line instead, because the executable there is the layer's loader, the same for every such program.

#include "platform/desktop/processes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

class ProcProcesses {
public:
    // `root` is "/proc" except in tests, which hand in a folder laid out the same way.
    explicit ProcProcesses(std::string root = "/proc");

    std::vector<ProcessEntry> snapshot() const;
    std::optional<std::string> executableName(ProcessId processId) const;

private:
    std::string m_root;
};

// The file name of the first argument of a command line (arguments separated by NUL bytes, as the proc file
// system gives them) that ends in ".exe" without regard to case; folders end at '/' or '\'. One NUL-separated
// piece may hold a whole command line of blank-separated, possibly double-quoted arguments. Empty when no
// argument ends in ".exe".
std::string windowsProgramName(std::string_view commandLine);

} // namespace vexa::platform
