#pragma once

// The plain key functions: single key taps (volume, browser, zoom), chords with Ctrl, Alt or the
// Windows key, the window switch, the Office program starts and maximising or minimising the
// foreground window.

#include "common/settings/function_catalogue.h"
#include "lookout/key_actions.h"
#include "lookout/reg_path_key.h"
#include "platform/desktop/window_commands.h"
#include "platform/shell/shell.h"

namespace vexa {

class CBasicFunction {
public:
    CBasicFunction(KeyActions& keys, platform::Shell& shell, const RegistryRoots& registry,
                   platform::WindowCommands& foreground)
        : m_keys(keys), m_shell(shell), m_registry(registry), m_foreground(foreground) {}

    // The functions of this group; false for any other code.
    bool Run(FunctionCode code);

    // Starts the program registered under "App Paths" for `program` (for example "Winword.exe"); nothing
    // when it is not registered.
    void StartOffice(std::string_view program);

private:
    void SwapWindows();
    // SC_MAXIMIZE or SC_MINIMIZE, when the foreground window allows it (`style`) and is not the desktop.
    void WindowCommand(std::uint32_t style, std::uint32_t command);

    KeyActions& m_keys;
    platform::Shell& m_shell;
    const RegistryRoots& m_registry;
    platform::WindowCommands& m_foreground;
};

} // namespace vexa
