#include "tools/vexa/vexa_command.h"

#include "common/settings/settings_block.h"
#include "tools/vexa/state_text.h"

#include <QVariantMap>

#include <functional>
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

struct CommandShape {
    int fewest;
    int most;
    bool takesJson;
};

const std::map<QString, CommandShape>& commandShapes() {
    static const std::map<QString, CommandShape> shapes{
        {QStringLiteral("status"), {0, 0, true}},   {QStringLiteral("profile"), {1, 2, false}},
        {QStringLiteral("on"), {0, 0, false}},      {QStringLiteral("off"), {0, 0, false}},
        {QStringLiteral("toggle"), {0, 0, false}},  {QStringLiteral("reload"), {0, 0, false}},
        {QStringLiteral("profiles"), {0, 0, true}}, {QStringLiteral("workbench"), {0, 0, false}},
        {QStringLiteral("quit"), {0, 0, false}},    {QStringLiteral("watch"), {0, 0, true}},
    };
    return shapes;
}

void say(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

int refuse(std::FILE* err, const QString& reason) {
    say(err, QStringLiteral("vexa: %1\n").arg(reason));
    return EXIT_REFUSED;
}

// The exit code of `result`, with its reason on `err` when it is not done.
int finish(const CallResult& result, std::FILE* err) {
    if (result.outcome != Outcome::Done) {
        say(err, QStringLiteral("vexa: %1\n").arg(result.reason));
    }
    return static_cast<int>(result.outcome);
}

// `text` as a number from 1 to `count`, or nothing.
std::optional<int> numberFrom1(const QString& text, int count) {
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number >= 1 && number <= count ? std::optional<int>(number) : std::nullopt;
}

int switchProfile(const VexaRequest& request, LookoutClient& client, std::FILE* err) {
    const std::optional<int> profile = numberFrom1(request.operands[0], PROFILE_COUNT);
    if (!profile) {
        return refuse(err,
                      QStringLiteral("the profile must be 1..%1, not %2").arg(PROFILE_COUNT).arg(request.operands[0]));
    }
    int layer = 0;
    if (request.operands.size() > 1) {
        const std::optional<int> chosen = numberFrom1(request.operands[1], LAYER_COUNT);
        if (!chosen) {
            return refuse(err,
                          QStringLiteral("the layer must be 1..%1, not %2").arg(LAYER_COUNT).arg(request.operands[1]));
        }
        layer = *chosen;
    }
    // Layer 0 reaches Lookout as -1: the profile keeps the layer it had.
    return finish(client.call(QStringLiteral("SwitchProfile"), {*profile - 1, layer - 1, true}), err);
}

int setFunctions(const VexaRequest& request, LookoutClient& client, std::FILE* err) {
    bool enabled = request.command == QLatin1String("on");
    if (request.command == QLatin1String("toggle")) {
        const CallResult state = client.properties();
        if (state.outcome != Outcome::Done) {
            return finish(state, err);
        }
        enabled = !state.values.constFirst().toMap().value(QStringLiteral("FunctionsEnabled")).toBool();
    }
    return finish(client.call(QStringLiteral("SetFunctionsEnabled"), {enabled}), err);
}

int showStatus(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err) {
    const CallResult result = client.properties();
    if (result.outcome == Outcome::Done) {
        const QVariantMap properties = result.values.constFirst().toMap();
        say(out, request.json ? stateJson(properties) + QLatin1Char('\n') : stateText(properties));
    }
    return finish(result, err);
}

int showProfiles(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err) {
    const CallResult result = client.call(QStringLiteral("ListProfiles"));
    if (result.outcome == Outcome::Done && !result.values.isEmpty()) {
        const QVariant& profiles = result.values.constFirst();
        say(out, request.json ? profilesJson(profiles) + QLatin1Char('\n') : profilesText(profiles));
    }
    return finish(result, err);
}

} // namespace

bool wantsHelp(const QStringList& arguments) {
    return arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) ||
           arguments.contains(QStringLiteral("-h")) || arguments.constFirst() == QLatin1String("help");
}

void printHelp(std::FILE* out) {
    std::fputs(HELP, out);
}

std::optional<VexaRequest> parseVexaCommandLine(const QStringList& arguments, std::FILE* err) {
    VexaRequest request;
    request.command = arguments.value(0);
    const auto shape = commandShapes().find(request.command);
    if (shape == commandShapes().end()) {
        say(err, QStringLiteral("vexa: unknown command \"%1\"; see vexa --help\n").arg(request.command));
        return std::nullopt;
    }
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--json") && shape->second.takesJson) {
            request.json = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            say(err, QStringLiteral("vexa %1: unknown option %2\n").arg(request.command, argument));
            return std::nullopt;
        } else {
            request.operands.append(argument);
        }
    }
    const auto count = request.operands.size();
    if (count < shape->second.fewest || count > shape->second.most) {
        say(err, QStringLiteral("vexa %1: wrong number of arguments; see vexa --help\n").arg(request.command));
        return std::nullopt;
    }
    return request;
}

int runVexaCommand(const VexaRequest& request, LookoutClient& client, std::FILE* out, std::FILE* err) {
    const QString& command = request.command;
    if (command == QLatin1String("status")) {
        return showStatus(request, client, out, err);
    }
    if (command == QLatin1String("profiles")) {
        return showProfiles(request, client, out, err);
    }
    if (command == QLatin1String("profile")) {
        return switchProfile(request, client, err);
    }
    if (command == QLatin1String("on") || command == QLatin1String("off") || command == QLatin1String("toggle")) {
        return setFunctions(request, client, err);
    }
    static const std::map<QString, QString> plainCalls{{QStringLiteral("reload"), QStringLiteral("Reload")},
                                                       {QStringLiteral("workbench"), QStringLiteral("OpenWorkbench")},
                                                       {QStringLiteral("quit"), QStringLiteral("Quit")}};
    return finish(client.call(plainCalls.at(command)), err);
}

} // namespace vexa::tools
