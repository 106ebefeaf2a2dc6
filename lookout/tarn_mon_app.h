#pragma once

// Lookout's application object: one instance per session, guarded by the mutex "VexaKeyboard_MUTEX".
// A second start never makes a window; started with "1" it asks the running instance to start
// Workbench.

#include "lookout/corvid_mon.h"
#include "platform/runtime/install_layout.h"

#include <memory>
#include <string_view>

namespace vexa {

class CTarnMonApp {
public:
    CTarnMonApp(platform::Bus& bus, platform::Loop& loop, const LookoutServices& services,
                platform::InstallLayout layout);

    // The start-configuration argument: the command line starts with "1"; nothing else is examined.
    static bool IsStartConfiguration(std::string_view commandLine);

    // Starts, runs the message loop until the main window is gone and returns the exit code.
    int Run(std::string_view commandLine);

    // The main window while the loop runs; null otherwise.
    CCorvidMon* mainWindow() const { return m_mainWindow.get(); }

private:
    platform::Bus& m_bus;
    platform::Loop& m_loop;
    LookoutServices m_services;
    platform::InstallLayout m_layout;
    std::unique_ptr<CCorvidMon> m_mainWindow;
};

} // namespace vexa
