#pragma once

// The quick-switch hot key HOTKEY_SWITCH of Lookout's main window, renewed at every settings reload:
// Shift+Esc by default, or the combination the user chose (bCustomSwitch, SwitchCode).

#include "common/settings/settings_block.h"
#include "lookout/main_window_ref.h"
#include "lookout/services.h"
#include "platform/desktop/hot_keys.h"

namespace vexa {

struct HotKeyCombination {
    unsigned modifiers = 0;
    unsigned virtualKey = 0;

    bool operator==(const HotKeyCombination&) const = default;
};

// SwitchCode bytes 0 and 1 each name a modifier (1 Ctrl, 2 Shift, 3 Alt, 0 none); byte 2 is the key.
HotKeyCombination switchHotKeyCombination(const SettingsBlock& settings);

class DesktopSwitchHotKey : public SwitchHotKey {
public:
    DesktopSwitchHotKey(platform::HotKeys& hotKeys, MainWindowLookup mainWindow);

    void UnregisterSwitchHotKey() override;
    // A combination another program owns, or key code 0, is not registered, and that is not reported.
    void RegisterSwitchHotKey(const SettingsBlock& settings) override;

private:
    platform::HotKeys& m_hotKeys;
    MainWindowLookup m_mainWindow;
};

} // namespace vexa
