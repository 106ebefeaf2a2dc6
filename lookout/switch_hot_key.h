#pragma once

// The quick-switch hot key HOTKEY_SWITCH of Lookout's main window, renewed at every settings reload:
// Shift+Esc by default, or the combination the user chose (bCustomSwitch, SwitchCode).

#include "common/settings/settings_block.h"
#include "lookout/main_window_ref.h"
#include "lookout/services.h"
#include "platform/desktop/hot_keys.h"

#include <deque>
#include <optional>
#include <string>

namespace vexa {

struct HotKeyCombination {
    unsigned modifiers = 0;
    unsigned virtualKey = 0;

    bool operator==(const HotKeyCombination&) const = default;
};

// SwitchCode bytes 0 and 1 each name a modifier (1 Ctrl, 2 Shift, 3 Alt, 0 none); byte 2 is the key.
HotKeyCombination switchHotKeyCombination(const SettingsBlock& settings);

// "Shift+Esc", "Ctrl+Alt+Q", "F5": the combination as people write it.
std::string hotKeyCombinationText(const HotKeyCombination& combination);

// A combination the desktop refuses (another program owns it, key code 0, a desktop without hot keys, or the
// user declining when a portal asks) stays unregistered, and that is said once on standard error, whether the
// desktop refuses at once or later: the same refusal again, at a later settings reload, is not repeated.
// A desktop that chooses the keys itself (a portal, whose user may pick others) has the keys it bound said
// once in the same way.
class DesktopSwitchHotKey : public SwitchHotKey {
public:
    DesktopSwitchHotKey(platform::HotKeys& hotKeys, MainWindowLookup mainWindow);
    ~DesktopSwitchHotKey() override;
    DesktopSwitchHotKey(const DesktopSwitchHotKey&) = delete;
    DesktopSwitchHotKey& operator=(const DesktopSwitchHotKey&) = delete;

    void UnregisterSwitchHotKey() override;
    void RegisterSwitchHotKey(const SettingsBlock& settings) override;

private:
    void answered(const platform::HotKeyAnswer& answer);
    void sayTrigger(const HotKeyCombination& combination, const std::string& trigger);

    platform::HotKeys& m_hotKeys;
    MainWindowLookup m_mainWindow;
    // The combinations claimed and not answered yet, oldest first: each claim is answered once, in order.
    std::deque<HotKeyCombination> m_claims;
    std::optional<std::string> m_refusalSaid;
    std::optional<std::string> m_triggerSaid;
};

} // namespace vexa
