#include "common/text/ascii.h"
#include "tools/vexa-reg/commands.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* USAGE = R"(Usage:
  vexa-reg query  KEY [/v NAME | /ve] [/s]
  vexa-reg add    KEY [/v NAME | /ve] [/t REG_SZ|REG_BINARY|REG_DWORD] [/d DATA] [/f]
  vexa-reg delete KEY [/v NAME | /ve | /va] [/f]
  vexa-reg export KEY FILE [/y]
  vexa-reg import FILE

KEY begins with HKCU\ or HKEY_CURRENT_USER\ (the user's store), or HKLM\ or HKEY_LOCAL_MACHINE\ (the
machine's store). Binary DATA is hex digits ("01000000"); DWORD DATA is decimal or 0x hex.
/f and /y answer Yes to every question. FILE is .reg text.
)";

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? vexa::ascii::lowered(argv[1]) : "";
    const vexa::reg::Arguments arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    if (command == "query") {
        return vexa::reg::runQuery(arguments);
    }
    if (command == "add") {
        return vexa::reg::runAdd(arguments);
    }
    if (command == "delete") {
        return vexa::reg::runDelete(arguments);
    }
    if (command == "export") {
        return vexa::reg::runExport(arguments);
    }
    if (command == "import") {
        return vexa::reg::runImport(arguments);
    }
    const bool help = command == "/?" || command == "-?" || command == "--help" || command == "-h";
    std::fputs(USAGE, help ? stdout : stderr);
    return help ? 0 : 1;
}
