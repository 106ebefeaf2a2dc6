#pragma once

// The vexa command line: which command, and carrying out every command but `watch` with one call to
// Lookout. Exit codes: 0 done, 1 refused (the reason on standard error), 2 Lookout not running.

#include "tools/vexa/lookout_client.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vexa::tools {

inline constexpr int EXIT_REFUSED = 1;
inline constexpr int EXIT_NOT_RUNNING = 2;

struct VexaRequest {
    std::string command;
    std::vector<std::string> operands;
    bool json = false;
};

// The request, or nothing after saying on `err` what is wrong with the command line.
std::optional<VexaRequest> parseVexaCommandLine(const std::vector<std::string>& arguments, std::FILE* err);

bool wantsHelp(const std::vector<std::string>& arguments);
void printHelp(std::FILE* out);

// Every command but `watch`.
int runVexaCommand(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err);

} // namespace vexa::tools
