#include "tools/vexa-reg/options.h"

#include "common/text/ascii.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace vexa::reg {

std::optional<Options> parseOptions(const Arguments& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::string name = argument.empty() ? std::string() : ascii::lowered(argument.substr(1));
        // Anything else, such as an absolute file name, is an operand.
        static const std::string_view OPTIONS[] = {"v", "ve", "va", "t", "d", "f", "y", "s"};
        if ((argument[0] != '/' && argument[0] != '-') ||
            std::find(std::begin(OPTIONS), std::end(OPTIONS), name) == std::end(OPTIONS)) {
            options.positional.emplace_back(argument);
            continue;
        }
        const auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                return std::nullopt;
            }
            return std::string(arguments[++i]);
        };
        std::optional<std::string>* target = name == "v"   ? &options.valueName
                                             : name == "t" ? &options.type
                                             : name == "d" ? &options.data
                                                           : nullptr;
        if (target != nullptr) {
            *target = next();
            if (!*target) {
                fail("Option /" + name + " needs a value.");
                return std::nullopt;
            }
        } else if (name == "ve") {
            options.valueName = "";
        } else if (name == "va") {
            options.allValues = true;
        } else if (name == "f") {
            options.force = true;
        } else if (name == "y") {
            options.yes = true;
        } else {
            options.recursive = true;
        }
    }
    return options;
}

std::optional<KeyName> keyArgument(const Options& options, std::size_t operands) {
    // The count is checked first, so positional[0] exists below, and a caller that asked for two
    // operands may read positional[1].
    if (options.positional.size() != operands) {
        fail(std::string(operands == 1 ? "One key name is needed" : "A key name and a file name are needed") +
             ". Type \"vexa-reg /?\" for usage.");
        return std::nullopt;
    }
    auto key = parseKeyName(options.positional[0]);
    if (!key) {
        fail("Invalid key name: " + options.positional[0] + ". It begins with HKCU\\ or HKLM\\.");
    }
    return key;
}

std::unique_ptr<platform::Registry> openStore(platform::Root root, Intent intent) {
    const bool user = root == platform::Root::CurrentUser;
    if (user) {
        if (const platform::PrivateFolder folder = platform::userRegistryFolder(); !folder.path) {
            fail(folder.problem);
            return nullptr;
        }
    }
    const auto access = user || intent == Intent::Write ? platform::Access::ReadWrite : platform::Access::ReadOnly;
    return platform::Registry::open(user ? platform::userRegistryPath() : platform::machineRegistryPath(), root,
                                    access);
}

bool confirm(const std::string& question) {
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    // End of input counts as No, so a run without a terminal does not overwrite or delete by
    // default.
    if (!std::getline(std::cin, answer)) {
        std::cout << '\n';
        return false;
    }
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

int fail(const std::string& message) {
    std::cerr << "ERROR: " << message << '\n';
    return 1;
}

int succeed() {
    std::cout << "The operation completed successfully.\n";
    return 0;
}

} // namespace vexa::reg
