#pragma once

// The quick-switch dialog's working choice: the default combination, or a custom one of up to two
// modifiers and a key, with the rules of its two modifier menus and of key capture. Kept apart from the
// window so that the rules are tested without one.

#include "common/settings/settings_block.h"
#include "workbench/panels/hot_key_text.h"

#include <cstdint>
#include <vector>

namespace vexa {

class QuickSwitchChoice {
public:
    // Starts from the settings header: custom when bCustomSwitch is not 0, with its SwitchCode.
    explicit QuickSwitchChoice(const SettingsBlock& header);

    bool custom() const { return m_custom; }
    const SwitchCodeBytes& code() const { return m_code; }
    // The first modifier's code when it is Ctrl, Shift or Alt, else MODIFIER_NONE.
    std::uint8_t firstModifier() const;

    // The default combination stores three zero bytes; choosing custom afterwards starts from them.
    void selectDefault();
    void selectCustom();

    // The modifier codes the menus offer, by position: the first menu Ctrl, Shift, Alt; the second None
    // and those of Ctrl, Shift, Alt that are not the first modifier.
    static std::vector<std::uint8_t> firstMenu();
    std::vector<std::uint8_t> secondMenu() const;
    // A choice from a menu by position; a position the menu does not have changes nothing. A first
    // modifier equal to the second clears the second.
    void pickFirst(int position);
    void pickSecond(int position);

    // A key from the hook: lone modifiers, the Windows keys and F12 are ignored (false), and so is every
    // key while the default is chosen; any other code becomes the key.
    bool takeKey(std::uint32_t virtualKey);

    // bCustomSwitch and SwitchCode into the header.
    void store(SettingsBlock& header) const;

private:
    bool m_custom;
    SwitchCodeBytes m_code;
};

} // namespace vexa
