#pragma once

// What the commands share: their options, opening a root's store, questions and messages.

#include "tools/vexa-reg/commands.h"
#include "tools/vexa-reg/key_name.h"

#include <memory>
#include <optional>
#include <string>

namespace vexa::reg {

struct Options {
    std::vector<std::string> positional;
    std::optional<std::string> valueName; // /v NAME, or "" for /ve
    bool allValues = false;               // /va
    std::optional<std::string> type;      // /t
    std::optional<std::string> data;      // /d
    bool force = false;                   // /f
    bool yes = false;                     // /y
    bool recursive = false;               // /s
};

// Options start with "/" or "-" and are compared without regard to case. Prints the error itself.
std::optional<Options> parseOptions(const Arguments& arguments);

// The key named by the command's first operand, when the command has the number of operands it takes;
// prints the error itself.
std::optional<KeyName> keyArgument(const Options& options, std::size_t operands = 1);

enum class Intent { Read, Write };
// The user's store is always opened read-write; the machine's only when the command writes it, which
// the file's permissions allow to its owner (an installer run as root). Nullptr, with the error printed,
// when the user's configuration folder is not this user's.
std::unique_ptr<platform::Registry> openStore(platform::Root root, Intent intent);

// Asks on standard input; only an answer starting with y or Y says yes.
bool confirm(const std::string& question);

int fail(const std::string& message);
int succeed();

inline constexpr const char* NOT_FOUND = "The system was unable to find the specified registry key or value.";

} // namespace vexa::reg
