#include "platform/desktop/proc_processes.h"

namespace vexa::platform {

namespace {

class ProcProcessesPort final : public Processes {
public:
    std::vector<ProcessEntry> processSnapshot() override { return m_processes.snapshot(); }
    std::optional<std::string> executableName(ProcessId processId) override {
        return m_processes.executableName(processId);
    }

private:
    ProcProcesses m_processes;
};

} // namespace

std::unique_ptr<Processes> createProcProcesses() {
    return std::make_unique<ProcProcessesPort>();
}

} // namespace vexa::platform
