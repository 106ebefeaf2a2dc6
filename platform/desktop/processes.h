#pragma once

// The running processes and the executable each one runs, which the automatic switch compares with the
// profiles' programs.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa::platform {

using ProcessId = std::uint32_t;

struct ProcessEntry {
    ProcessId processId = 0;
    // File name without folder, bytes as the file system holds them (UTF-8 in practice).
    std::string exeFile;

    bool operator==(const ProcessEntry&) const = default;
};

class Processes {
public:
    virtual ~Processes() = default;

    // Every running process; one that ends while the list is being taken is left out.
    virtual std::vector<ProcessEntry> processSnapshot() = 0;

    // The entry `processSnapshot` would list for one process, at a fraction of the cost; none when the
    // process does not exist (any more). The automatic switch looks only at the foreground process, so it
    // asks for that one instead of taking the whole list every two seconds.
    virtual std::optional<std::string> executableName(ProcessId processId) = 0;
};

// The processes of this machine's proc file system.
std::unique_ptr<Processes> createProcProcesses();

} // namespace vexa::platform
