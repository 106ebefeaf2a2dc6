#pragma once

// The function dispatcher and macro player of a running Lookout, built on the real adapters: input
// injection as the environment chooses it (said once on standard error), the program's shell, the registry
// stores, the desktop's window commands and the bus.

#include "common/settings/program_settings.h"
#include "lookout/function_dispatcher.h"

#include <functional>
#include <memory>
#include <string>

namespace vexa {

class FunctionExecution {
public:
    // `mainWindow` names Lookout's main window while it exists: its timers carry the macro repeats and
    // the automatic switch. The functions read the image of `settings`; `stop` ends their plays.
    FunctionExecution(const ProgramSettings& settings, platform::Bus& bus, platform::Loop& loop, platform::Shell& shell,
                      platform::WindowCommands& windows, std::function<platform::MessageTarget*()> mainWindow,
                      TrayIcon& tray, KeyDownload& keys, ProfileSwitcher& switcher, const StopRequest& stop);
    ~FunctionExecution();

    FunctionDispatcher& dispatcher() { return *m_dispatcher; }
    MacroRepeat& macros() { return m_dispatcher->macros(); }
    // The line that said which input injection the functions use.
    const std::string& injectionMethod() const { return m_injectionMethod; }

private:
    std::unique_ptr<platform::Input> m_input;
    std::unique_ptr<platform::DesktopPlayers> m_players;
    std::string m_injectionMethod;
    MainWindowTimers m_timers;
    std::unique_ptr<CFunctionDispatcher> m_dispatcher;
};

} // namespace vexa
