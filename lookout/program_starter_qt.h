#pragma once

#include "lookout/services.h"

namespace vexa {

// Starts a program detached from Lookout, so that it outlives it and leaves no zombie behind.
class QtProgramStarter : public ProgramStarter {
public:
    void StartProgram(const std::filesystem::path& program) override;
};

} // namespace vexa
