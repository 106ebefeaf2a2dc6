// vexa-driver: the keyboard's driver, serving the device "\\.\StandardVexa" with a simulated keyboard,
// and the commands that press its keys and show what it was told.

#include "driver/driver_client.h"
#include "driver/driver_commands.h"
#include "driver/driver_core.h"
#include "driver/driver_server.h"
#include "platform/runtime/runtime_dir.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr const char* USAGE = R"(usage: vexa-driver COMMAND
  serve [--keyboard simulated]  serve the device StandardVexa (simulated keyboard)
  press CODE | release CODE | tap CODE
                                a key of the simulated keyboard (device key code 1..254)
  word HEX                      hand a raw event word to the reader (0xBD, 0xBE, 0xFF97, ...)
  mask                          the key codes the last key mask marks
  requests                      every control request the driver received
  status                        exit 0 when a driver serves the device
)";

int serve(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[2]) == "--keyboard" && std::string_view(argv[3]) != "simulated") {
        std::cerr << "vexa-driver: unknown keyboard '" << argv[3] << "'; only 'simulated' exists\n";
        return 2;
    }
    if (argc != 2 && argc != 4) {
        std::cerr << USAGE;
        return 2;
    }
    vexa::driver::DriverCore core([](const std::string& line) { std::cerr << "vexa-driver: " << line << '\n'; });
    vexa::driver::DriverServer server(core);
    std::string error;
    if (!server.start(error)) {
        std::cerr << "vexa-driver: " << error << '\n';
        return 1;
    }
    std::cerr << "vexa-driver: serving StandardVexa with the simulated keyboard\n";
    return server.run();
}

// Sends one command line to the serving driver and prints its answer; 0 when the driver said "ok".
int command(const std::string& line) {
    if (!vexa::platform::requireFolder(vexa::platform::runtimeFolder(), "vexa-driver")) {
        return 1;
    }
    const auto reply = vexa::driver::sendCommand(line);
    if (!reply) {
        std::cerr << "vexa-driver: no driver is serving (start one with: vexa-driver serve)\n";
        return 1;
    }
    (reply->ok ? std::cout : std::cerr) << reply->text;
    return reply->ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << USAGE;
        return 2;
    }
    const std::string_view verb = argv[1];
    if (verb == "serve") {
        return serve(argc, argv);
    }
    const bool takesArgument = verb == "press" || verb == "release" || verb == "tap" || verb == "word";
    const bool takesNone = verb == "mask" || verb == "requests" || verb == "status";
    const bool oneLine = argc < 3 || std::string_view(argv[2]).find('\n') == std::string_view::npos;
    if (oneLine && ((takesArgument && argc == 3) || (takesNone && argc == 2))) {
        return command(takesArgument ? std::string(verb) + " " + argv[2] : std::string(verb));
    }
    std::cerr << USAGE;
    return 2;
}
