#include "lookout/switch_hot_key.h"

#include "lookout/lookout_ids.h"
#include "platform/log/debug_log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vexa {

using namespace platform;

namespace {

constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F24 = 0x87;

// The names of the keys a combination is usually made of; others by their code.
// Texts are appended rather than put in front of a number's text: GCC 12 at -O3 misreads the latter as an
// overlapping copy and stops the release build.
std::string keyText(unsigned virtualKey) {
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        return std::string(1, static_cast<char>(virtualKey));
    }
    if (virtualKey == VK_ESCAPE) {
        return "Esc";
    }
    if (virtualKey == 0) {
        return "(no key)";
    }
    const bool function = virtualKey >= VK_F1 && virtualKey <= VK_F24;
    std::string text = function ? "F" : "key ";
    text += std::to_string(function ? virtualKey - VK_F1 + 1 : virtualKey);
    return text;
}

// Looks at the two modifier bytes only; code[2] is the key, and its value could equal a modifier
// number.
bool names(const std::uint8_t (&code)[3], std::uint8_t modifier) {
    return code[0] == modifier || code[1] == modifier;
}

} // namespace

HotKeyCombination switchHotKeyCombination(const SettingsBlock& settings) {
    // SwitchCode is ignored while the custom switch is off.
    if (settings.bCustomSwitch == 0) {
        return {MOD_SHIFT, VK_ESCAPE};
    }
    const auto& code = settings.SwitchCode;
    // Codes {1, 3, 0x41} give Ctrl+Alt+A. The order of the first two does not matter, and a
    // modifier named twice is set once.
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

std::string hotKeyCombinationText(const HotKeyCombination& combination) {
    std::string text;
    for (const auto& [modifier, name] : {std::pair{MOD_CONTROL, "Ctrl+"}, std::pair{MOD_SHIFT, "Shift+"},
                                         std::pair{MOD_ALT, "Alt+"}, std::pair{MOD_WIN, "Win+"}}) {
        if ((combination.modifiers & modifier) != 0) {
            text += name;
        }
    }
    return text + keyText(combination.virtualKey);
}

DesktopSwitchHotKey::DesktopSwitchHotKey(HotKeys& hotKeys, MainWindowLookup mainWindow)
    : m_hotKeys(hotKeys), m_mainWindow(std::move(mainWindow)) {
    m_hotKeys.setHotKeyAnswerHandler([this](const HotKeyAnswer& answer) { answered(answer); });
}

DesktopSwitchHotKey::~DesktopSwitchHotKey() {
    m_hotKeys.setHotKeyAnswerHandler({});
}

void DesktopSwitchHotKey::answered(const HotKeyAnswer& answer) {
    if (answer.id != static_cast<int>(HOTKEY_SWITCH) || m_claims.empty()) {
        return;
    }
    const HotKeyCombination combination = m_claims.front();
    m_claims.pop_front();
    if (answer.registered) {
        m_refusalSaid.reset();
        sayTrigger(combination, answer.trigger);
        return;
    }
    std::string line =
        "the quick-switch hot key " + hotKeyCombinationText(combination) + " could not be registered: " + answer.reason;
    if (line != m_refusalSaid) {
        std::fprintf(stderr, "Lookout: %s\n", line.c_str());
        m_refusalSaid = std::move(line);
    }
}

void DesktopSwitchHotKey::sayTrigger(const HotKeyCombination& combination, const std::string& trigger) {
    if (trigger.empty()) {
        return;
    }
    std::string line =
        "the desktop bound the quick-switch hot key " + hotKeyCombinationText(combination) + " to " + trigger;
    if (line != m_triggerSaid) {
        std::fprintf(stderr, "Lookout: %s\n", line.c_str());
        m_triggerSaid = std::move(line);
    }
}

void DesktopSwitchHotKey::UnregisterSwitchHotKey() {
    m_hotKeys.UnregisterHotKey(m_mainWindow().handle, static_cast<int>(HOTKEY_SWITCH));
}

void DesktopSwitchHotKey::RegisterSwitchHotKey(const SettingsBlock& settings) {
    const HotKeyCombination combination = switchHotKeyCombination(settings);
    debugLog("hot key registered: custom " + std::to_string(settings.bCustomSwitch) + ", code " +
             std::to_string(settings.SwitchCode[0]) + " " + std::to_string(settings.SwitchCode[1]) + " " +
             std::to_string(settings.SwitchCode[2]));
    m_claims.push_back(combination);
    m_hotKeys.RegisterHotKey(m_mainWindow().handle, static_cast<int>(HOTKEY_SWITCH), combination.modifiers,
                             combination.virtualKey);
}

} // namespace vexa
