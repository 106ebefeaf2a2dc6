#include "workbench/panels/switch_choice.h"

#include <algorithm>
#include <cstring>

namespace vexa {
namespace {

constexpr std::uint8_t MODIFIERS[] = {MODIFIER_CTRL, MODIFIER_SHIFT, MODIFIER_ALT};

// Shift, Ctrl, Alt, both Windows keys, F12 and the left and right Shift, Ctrl and Alt never become the
// key: the modifiers are chosen from the menus, and the other three are kept for the desktop.
bool ignoredKey(std::uint32_t virtualKey) {
    return (virtualKey >= 0x10 && virtualKey <= 0x12) || virtualKey == 0x5B || virtualKey == 0x5C ||
           virtualKey == 0x7B || (virtualKey >= 0xA0 && virtualKey <= 0xA5);
}

} // namespace

QuickSwitchChoice::QuickSwitchChoice(const SettingsBlock& header)
    : m_custom(header.bCustomSwitch != 0), m_code{header.SwitchCode[0], header.SwitchCode[1], header.SwitchCode[2]} {
    if (!m_custom) {
        selectDefault();
    }
}

std::uint8_t QuickSwitchChoice::firstModifier() const {
    return std::ranges::find(MODIFIERS, m_code[0]) != std::end(MODIFIERS) ? m_code[0] : MODIFIER_NONE;
}

void QuickSwitchChoice::selectDefault() {
    m_custom = false;
    m_code = {0, 0, 0};
}

void QuickSwitchChoice::selectCustom() {
    m_custom = true;
}

std::vector<std::uint8_t> QuickSwitchChoice::firstMenu() {
    return {std::begin(MODIFIERS), std::end(MODIFIERS)};
}

std::vector<std::uint8_t> QuickSwitchChoice::secondMenu() const {
    std::vector<std::uint8_t> items{MODIFIER_NONE};
    std::ranges::copy_if(MODIFIERS, std::back_inserter(items),
                         [first = firstModifier()](std::uint8_t modifier) { return modifier != first; });
    return items;
}

void QuickSwitchChoice::pickFirst(int position) {
    const std::vector<std::uint8_t> items = firstMenu();
    if (position < 0 || position >= static_cast<int>(items.size())) {
        return;
    }
    m_code[0] = items[position];
    if (m_code[1] == m_code[0]) {
        m_code[1] = MODIFIER_NONE;
    }
}

void QuickSwitchChoice::pickSecond(int position) {
    const std::vector<std::uint8_t> items = secondMenu();
    if (position < 0 || position >= static_cast<int>(items.size())) {
        return;
    }
    m_code[1] = items[position];
}

bool QuickSwitchChoice::takeKey(std::uint32_t virtualKey) {
    // The default combination keeps three zero bytes, whatever arrives before the hook is switched off.
    if (!m_custom || ignoredKey(virtualKey) || virtualKey > 0xFF) {
        return false;
    }
    m_code[2] = static_cast<std::uint8_t>(virtualKey);
    return true;
}

void QuickSwitchChoice::store(SettingsBlock& header) const {
    header.bCustomSwitch = m_custom ? 1 : 0;
    static_assert(sizeof header.SwitchCode == std::tuple_size_v<SwitchCodeBytes>);
    std::memcpy(header.SwitchCode, m_code.data(), sizeof header.SwitchCode);
}

} // namespace vexa
