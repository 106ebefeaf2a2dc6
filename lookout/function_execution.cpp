#include "lookout/function_execution.h"

#include "common/settings/media_player_value.h"
#include "lookout/usb_driver.h"
#include "platform/log/debug_log.h"
#include "platform/media/mpris_players.h"

#include <cstdio>
#include <string>

namespace vexa {

using namespace platform;

namespace {

void tellUser(const std::string& statement) {
    std::fprintf(stderr, "Lookout: %s\n", statement.c_str());
}

// Open starts a chosen player that is not running from the desktop entry it gave when it last ran, even
// in an earlier run of Lookout: the entry is kept beside the player's name in the store. The chosen player
// is the one the store names at the time: it is loaded after this and changes with each reload.
MprisPlayers::DesktopEntryMemory chosenPlayerEntry(Registry& store, const std::string& chosenPlayer) {
    return {[&store, &chosenPlayer](const std::string& name, const std::string& entry) {
                if (name == chosenPlayer && readMediaPlayerEntry(store) != entry &&
                    !writeMediaPlayerEntry(store, entry)) {
                    debugLogf("the desktop entry of media player %s is not kept", name.c_str());
                }
            },
            [&store, &chosenPlayer](const std::string& name) -> std::optional<std::string> {
                const std::string entry = name == chosenPlayer ? readMediaPlayerEntry(store) : std::string();
                return entry.empty() ? std::nullopt : std::optional<std::string>(entry);
            }};
}

} // namespace

FunctionExecution::FunctionExecution(const ProgramSettings& settings, Bus& bus, Loop& loop, Shell& shell,
                                     WindowCommands& windows, std::function<MessageTarget*()> mainWindow,
                                     TrayIcon& tray, KeyDownload& keys, ProfileSwitcher& switcher,
                                     const StopRequest& stop)
    : m_timers(loop, std::move(mainWindow)) {
    const RecordClock clock = [&loop] { return static_cast<std::int64_t>(loop.now()); };
    const LineSink log = [](const std::string& line) { debugLog(line); };
    InputChoice input = createInput(inputEnvironmentFromProcess(), clock, log);
    tellUser(input.statement);
    m_injectionMethod = input.statement;
    m_input = std::move(input.input);
    // Without a session bus there are no desktop players, and the media keys are tapped.
    auto players = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
    players->setDesktopEntryMemory(chosenPlayerEntry(userRegistry(), settings.mediaPlayer()));
    m_players = std::move(players);
    m_dispatcher = std::make_unique<CFunctionDispatcher>(
        FunctionEnvironment{*m_input, loop, shell, bus, RegistryRoots{machineRegistry(), userRegistry()}, windows,
                            m_timers, tray, keys, switcher, settings.image(), classifyOsVersion(THIS_PLATFORM_VERSION),
                            stop, *m_players, settings.mediaPlayer()});
}

FunctionExecution::~FunctionExecution() = default;

} // namespace vexa
