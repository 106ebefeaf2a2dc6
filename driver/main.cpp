// vexa-driver: the keyboard's driver, serving the device "\\.\StandardVexa" with a real keyboard of the
// machine or a simulated keyboard, and the commands that press its keys and show what it was told.

#include "driver/driver_client.h"
#include "driver/driver_commands.h"
#include "driver/driver_core.h"
#include "driver/driver_server.h"
#include "driver/driver_settings.h"
#include "driver/key_capture_server.h"
#include "driver/keyboard_commands.h"
#include "driver/real_keyboard.h"
#include "platform/keyboard/keyboard_list.h"
#include "platform/runtime/runtime_dir.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

using namespace vexa;

constexpr const char* USAGE = R"(usage: vexa-driver COMMAND
  serve [--keyboard PATH|NAME|simulated]
                                serve the device StandardVexa with a real keyboard: the one named here,
                                else the one named in HKCU\Software\Ravezidurir\Driver (value Keyboard),
                                else ours (its USB name holds "Vexa"); the simulated keyboard meanwhile
  list                          the keyboards of the machine (* the one serve takes)
  press CODE | release CODE | tap CODE
                                a key of the simulated keyboard (device key code 1..254)
  word HEX                      hand a raw event word to the reader (0xBD, 0xBE, 0xFF97, ...)
  mask                          the key codes the last key mask marks
  requests                      every control request the driver received
  status                        exit 0 when a driver serves the device
)";

void say(const std::string& line) {
    std::cerr << "vexa-driver: " << line << '\n';
}

// Opens the current user's store afresh on each call. Callers use the result as a temporary that
// is gone once their expression ends, so nothing they keep may point into it.
std::unique_ptr<platform::Registry> userStore() {
    return platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                    platform::Access::ReadOnly);
}

// The driver reads the user's keyboard choice and language from the user's store.
bool settingsFolderUsable() {
    return platform::requireFolder(platform::userRegistryFolder(), "vexa-driver");
}

int serve(std::optional<std::string_view> keyboardArgument) {
    if (!settingsFolderUsable()) {
        return 1;
    }
    driver::DriverCore core(say);
    driver::DriverServer server(core);
    std::string error;
    // Another driver serving already is found before any keyboard is taken from it.
    if (!server.start(error)) {
        say(error);
        return 1;
    }
    const std::optional<driver::KeyboardChoice> choice = driver::chooseFor(keyboardArgument, *userStore(), say);
    if (!choice) {
        say("serving StandardVexa with the simulated keyboard");
        return server.run();
    }
    const std::unique_ptr<platform::KeyboardProvider> keyboards = platform::createEvdevKeyboardProvider();
    // Before the keyboard, so that it outlives the keyboard's end, when its watchers are sent away.
    driver::KeyCaptureServer capture;
    // The store is opened anew for each keyboard taken: it may have been made since the driver started.
    driver::RealKeyboard keyboard(
        core, *keyboards, *choice, [] { return driver::storedLanguage(*userStore()); }, say);
    core.setKeyboardName([&keyboard] {
        const platform::KeyboardInfo* held = keyboard.holding();
        return held != nullptr ? held->name : std::string(SIMULATED_KEYBOARD_NAME);
    });
    server.serveAlso(keyboard);
    if (!capture.offer(keyboard, server, error)) {
        say(error + "; the key dialogs capture without the driver");
    }
    say(keyboard.take() ? "serving StandardVexa with the keyboard taken"
                        : "serving StandardVexa with the simulated keyboard until the keyboard " + choice->describe() +
                              " can be taken");
    return server.run();
}

int list() {
    if (!settingsFolderUsable()) {
        return 1;
    }
    const std::vector<platform::KeyboardInfo> keyboards = platform::listKeyboards({});
    const std::optional<driver::KeyboardChoice> choice = driver::chooseFor(std::nullopt, *userStore(), say);
    std::cout << driver::keyboardLines(keyboards, choice ? driver::chooseKeyboard(*choice, keyboards) : nullptr);
    return 0;
}

// Sends one command line to the serving driver and prints its answer; 0 when the driver said "ok".
int command(const std::string& line) {
    if (!platform::requireFolder(platform::runtimeFolder(), "vexa-driver")) {
        return 1;
    }
    const auto reply = driver::sendCommand(line);
    // No reply at all is told apart from a reply that is not ok, whose text is printed below. Both
    // end in 1, so status gives 0 only for an ok answer.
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
    if (verb == "serve" && argc == 2) {
        return serve(std::nullopt);
    }
    if (verb == "serve" && argc == 4 && std::string_view(argv[2]) == "--keyboard") {
        return serve(std::string_view(argv[3]));
    }
    if (verb == "list" && argc == 2) {
        return list();
    }
    const bool takesArgument = verb == "press" || verb == "release" || verb == "tap" || verb == "word";
    const bool takesNone = verb == "mask" || verb == "requests" || verb == "status";
    // The count is tested first because argv[2] is null when only a verb is given. An argument
    // with a newline is turned away, since command() sends one line and "30\nmask" after tap would
    // make two.
    const bool oneLine = argc < 3 || std::string_view(argv[2]).find('\n') == std::string_view::npos;
    if (oneLine && ((takesArgument && argc == 3) || (takesNone && argc == 2))) {
        // The words "press" and "30" become the line "press 30". The argument's value is not
        // checked here, so a code outside 1..254 is sent as typed.
        return command(takesArgument ? std::string(verb) + " " + argv[2] : std::string(verb));
    }
    std::cerr << USAGE;
    return 2;
}
