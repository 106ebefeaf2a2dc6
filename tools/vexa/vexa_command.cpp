/*
 * Turns the arguments of the command line into a VexaRequest and carries it out through
 * LookoutClient. The caller checks wantsHelp first, then parses, then runs; parsing checks the
 * command's name, options and number of operands, while the values of the operands are checked
 * when the command runs. Results go to `out` and complaints to `err`, and the helpers that talk to
 * Lookout end in finish, which turns the outcome into the exit code.
 */
#include "tools/vexa/vexa_command.h"

#include "common/settings/settings_block.h"
#include "tools/vexa/state_text.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace vexa::tools {

namespace {

constexpr char HELP[] = R"(Usage: vexa COMMAND [ARGUMENTS]

Asks the running Lookout over the session bus.

  status [--json]         the active profile and layer, the key functions' state, the driver
  profile N [LAYER]       switch to profile N (1-10), in LAYER (1-3) or the layer it had last
  on | off | toggle       turn the key functions on or off, as the quick-switch hot key does
  reload                  load the settings again, as after a save in Workbench
  profiles [--json]       every profile with the program it is bound to
  workbench               open Workbench
  quit                    end Lookout
  watch [--json]          one line per change of the state, for status bars

Exit status: 0 done, 1 refused (the reason is printed), 2 Lookout is not running.
)";

// The operand counts are inclusive and leave out the command itself and --json: `profile 3 2` has
// two operands, the most that its shape {1, 2, false} allows.
struct CommandShape {
    std::size_t fewest;
    std::size_t most;
    bool takesJson;
};

const std::map<std::string, CommandShape>& commandShapes() {
    // Built on the first call and shared from then on. Returning a reference matters: the parser
    // compares an iterator from one call with end() from another, which is valid only within the
    // same map.
    static const std::map<std::string, CommandShape> shapes{
        {"status", {0, 0, true}},  {"profile", {1, 2, false}}, {"on", {0, 0, false}},      {"off", {0, 0, false}},
        {"toggle", {0, 0, false}}, {"reload", {0, 0, false}},  {"profiles", {0, 0, true}}, {"workbench", {0, 0, false}},
        {"quit", {0, 0, false}},   {"watch", {0, 0, true}},
    };
    return shapes;
}

void say(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
}

int refuse(std::FILE* err, const std::string& reason) {
    say(err, "vexa: " + reason + "\n");
    return EXIT_REFUSED;
}

// The exit code of `result`, with its reason on `err` when it is not done.
int finish(const CallResult& result, std::FILE* err) {
    if (result.outcome != Outcome::Done) {
        say(err, "vexa: " + result.reason + "\n");
    }
    // The number of the outcome is the exit code, so the values of Outcome have to stay in step
    // with the exit statuses in HELP.
    return static_cast<int>(result.outcome);
}

// `text` as a number from 1 to `count`, or nothing.
std::optional<int> numberFrom1(const std::string& text, int count) {
    int number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that is no digit, so "3x" leaves `stop` short of
    // `end` and is turned down, as are "", "+3" and " 3". A number too large for int sets `error`,
    // and 0 fails the range check.
    return error == std::errc{} && stop == end && number >= 1 && number <= count ? std::optional<int>(number)
                                                                                 : std::nullopt;
}

int switchProfile(const VexaRequest& request, LookoutClient& client, std::FILE* err) {
    const std::optional<int> profile = numberFrom1(request.operands[0], PROFILE_COUNT);
    if (!profile) {
        return refuse(err, "the profile must be 1.." + std::to_string(PROFILE_COUNT) + ", not " + request.operands[0]);
    }
    // No layer reaches Lookout as -1: the profile keeps the layer it had.
    dbus_int32_t layer = -1;
    if (request.operands.size() > 1) {
        const std::optional<int> chosen = numberFrom1(request.operands[1], LAYER_COUNT);
        if (!chosen) {
            return refuse(err, "the layer must be 1.." + std::to_string(LAYER_COUNT) + ", not " + request.operands[1]);
        }
        // People count from 1 and Lookout from 0: `profile 3 2` sends index 2 and layer 1. A typed
        // layer therefore never becomes -1, which keeps that value free to mean no layer.
        layer = *chosen - 1;
    }
    const dbus_int32_t index = *profile - 1;
    // The lambda captures by reference because dbus_message_append_args takes the addresses of the
    // values; both locals outlive the call.
    return finish(client.call("SwitchProfile",
                              [&](DBusMessage* message) {
                                  const dbus_bool_t showNotice = TRUE;
                                  dbus_message_append_args(message, DBUS_TYPE_INT32, &index, DBUS_TYPE_INT32, &layer,
                                                           DBUS_TYPE_BOOLEAN, &showNotice, DBUS_TYPE_INVALID);
                              }),
                  err);
}

int setFunctions(const VexaRequest& request, LookoutClient& client, std::FILE* err) {
    // True for "on" and false for "off"; for "toggle" it is replaced below by the opposite of what
    // Lookout reports. If that state cannot be read, nothing is set and the failed read gives the
    // exit code.
    bool enabled = request.command == "on";
    if (request.command == "toggle") {
        LookoutState state;
        const CallResult read = client.state(state);
        if (read.outcome != Outcome::Done) {
            return finish(read, err);
        }
        enabled = !state.functionsEnabled;
    }
    return finish(client.call("SetFunctionsEnabled",
                              [enabled](DBusMessage* message) {
                                  // D-Bus reads a boolean argument through a pointer to a 32-bit
                                  // dbus_bool_t, so the address of a plain bool must not be
                                  // passed.
                                  const dbus_bool_t value = enabled ? TRUE : FALSE;
                                  dbus_message_append_args(message, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
                              }),
                  err);
}

int showStatus(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err) {
    LookoutState state;
    const CallResult result = client.state(state);
    if (result.outcome == Outcome::Done) {
        // The JSON gets its line end here, while the text is printed just as stateText built it.
        say(out, request.json ? stateJson(state) + "\n" : stateText(state));
    }
    return finish(result, err);
}

int showProfiles(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err) {
    std::vector<ProfileListing> profiles;
    const CallResult result = client.profiles(profiles);
    if (result.outcome == Outcome::Done) {
        say(out, request.json ? profilesJson(profiles) + "\n" : profilesText(profiles));
    }
    return finish(result, err);
}

} // namespace

bool wantsHelp(const std::vector<std::string>& arguments) {
    // The test for an empty list has to stay first, since front() on an empty vector is undefined.
    // It also makes a bare `vexa` print the help.
    return arguments.empty() || std::find(arguments.begin(), arguments.end(), "--help") != arguments.end() ||
           std::find(arguments.begin(), arguments.end(), "-h") != arguments.end() || arguments.front() == "help";
}

void printHelp(std::FILE* out) {
    std::fputs(HELP, out);
}

std::optional<VexaRequest> parseVexaCommandLine(const std::vector<std::string>& arguments, std::FILE* err) {
    VexaRequest request;
    // Needs at least one argument, which holds once wantsHelp has returned false.
    request.command = arguments.front();
    const auto shape = commandShapes().find(request.command);
    if (shape == commandShapes().end()) {
        say(err, "vexa: unknown command \"" + request.command + "\"; see vexa --help\n");
        return std::nullopt;
    }
    for (auto argument = arguments.begin() + 1; argument != arguments.end(); ++argument) {
        // For a command that takes no JSON, --json falls through to the next branch and is
        // reported as an unknown option.
        if (*argument == "--json" && shape->second.takesJson) {
            request.json = true;
        } else if (argument->starts_with("--")) {
            say(err, "vexa " + request.command + ": unknown option " + *argument + "\n");
            return std::nullopt;
        } else {
            // A single dash does not make an option here: in `profile -1` the "-1" becomes an
            // operand, and switchProfile refuses it as out of range.
            request.operands.push_back(*argument);
        }
    }
    const std::size_t count = request.operands.size();
    if (count < shape->second.fewest || count > shape->second.most) {
        say(err, "vexa " + request.command + ": wrong number of arguments; see vexa --help\n");
        return std::nullopt;
    }
    return request;
}

int runVexaCommand(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err) {
    const std::string& command = request.command;
    if (command == "status") {
        return showStatus(request, client, out, err);
    }
    if (command == "profiles") {
        return showProfiles(request, client, out, err);
    }
    if (command == "profile") {
        return switchProfile(request, client, err);
    }
    if (command == "on" || command == "off" || command == "toggle") {
        return setFunctions(request, client, err);
    }
    // These commands take no operands and print nothing when they succeed. at() throws for a name
    // outside the map, so `watch`, which the parser accepts, must be handled before this function
    // is called.
    static const std::map<std::string, const char*> plainCalls{
        {"reload", "Reload"}, {"workbench", "OpenWorkbench"}, {"quit", "Quit"}};
    return finish(client.call(plainCalls.at(command)), err);
}

} // namespace vexa::tools
