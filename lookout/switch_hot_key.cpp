#include "lookout/switch_hot_key.h"

#include "lookout/lookout_ids.h"
#include "platform/log/debug_log.h"

#include <string>

namespace vexa {

using namespace platform;

namespace {

constexpr unsigned VK_ESCAPE = 0x1B;

bool names(const std::uint8_t (&code)[3], std::uint8_t modifier) {
    return code[0] == modifier || code[1] == modifier;
}

} // namespace

HotKeyCombination switchHotKeyCombination(const SettingsBlock& settings) {
    if (settings.bCustomSwitch == 0) {
        return {MOD_SHIFT, VK_ESCAPE};
    }
    const auto& code = settings.SwitchCode;
    HotKeyCombination combination{0, code[2]};
    if (names(code, 1)) {
        combination.modifiers |= MOD_CONTROL;
    }
    if (names(code, 2)) {
        combination.modifiers |= MOD_SHIFT;
    }
    if (names(code, 3)) {
        combination.modifiers |= MOD_ALT;
    }
    return combination;
}

DesktopSwitchHotKey::DesktopSwitchHotKey(HotKeys& hotKeys, MainWindowLookup mainWindow)
    : m_hotKeys(hotKeys), m_mainWindow(std::move(mainWindow)) {}

void DesktopSwitchHotKey::UnregisterSwitchHotKey() {
    m_hotKeys.UnregisterHotKey(m_mainWindow().handle, static_cast<int>(HOTKEY_SWITCH));
}

void DesktopSwitchHotKey::RegisterSwitchHotKey(const SettingsBlock& settings) {
    const HotKeyCombination combination = switchHotKeyCombination(settings);
    debugLog("hot key registered: custom " + std::to_string(settings.bCustomSwitch) + ", code " +
             std::to_string(settings.SwitchCode[0]) + " " + std::to_string(settings.SwitchCode[1]) + " " +
             std::to_string(settings.SwitchCode[2]));
    m_hotKeys.RegisterHotKey(m_mainWindow().handle, static_cast<int>(HOTKEY_SWITCH), combination.modifiers,
                             combination.virtualKey);
}

} // namespace vexa
