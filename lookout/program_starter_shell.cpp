#include "lookout/program_starter_shell.h"

namespace vexa {

void ShellProgramStarter::StartProgram(const std::filesystem::path& program) {
    m_shell.startCompanion({program.string()});
}

} // namespace vexa
