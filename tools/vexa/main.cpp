#include "tools/vexa/state_watch.h"
#include "tools/vexa/vexa_command.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (vexa::tools::wantsHelp(arguments)) {
        vexa::tools::printHelp(stdout);
        return 0;
    }
    const std::optional<vexa::tools::VexaRequest> request = vexa::tools::parseVexaCommandLine(arguments, stderr);
    if (!request) {
        return vexa::tools::EXIT_REFUSED;
    }
    vexa::tools::LookoutClient client;
    if (request->command != "watch") {
        return vexa::tools::runVexaCommand(*request, client, stdout, stderr);
    }
    if (!client.connected()) {
        std::fputs("vexa: Lookout is not running (no session bus)\n", stderr);
        return vexa::tools::EXIT_NOT_RUNNING;
    }
    return vexa::tools::watchState(client, request->json, stdout);
}
