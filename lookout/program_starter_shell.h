#pragma once

#include "lookout/services.h"
#include "platform/shell/shell.h"

namespace vexa {

// Starts the suite's own programs (Workbench, the OSD) through the platform shell: detached, sharing
// Lookout's output, or written down when VEXA_SHELL records.
class ShellProgramStarter : public ProgramStarter {
public:
    explicit ShellProgramStarter(platform::Shell& shell) : m_shell(shell) {}
    void StartProgram(const std::filesystem::path& program) override;

private:
    platform::Shell& m_shell;
};

} // namespace vexa
