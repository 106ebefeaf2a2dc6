#include "lookout/function_execution.h"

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
    m_players = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
    m_dispatcher = std::make_unique<CFunctionDispatcher>(
        FunctionEnvironment{*m_input, loop, shell, bus, RegistryRoots{machineRegistry(), userRegistry()}, windows,
                            m_timers, tray, keys, switcher, settings.image(), classifyOsVersion(THIS_PLATFORM_VERSION),
                            stop, *m_players, settings.mediaPlayer()});
}

FunctionExecution::~FunctionExecution() = default;

} // namespace vexa
