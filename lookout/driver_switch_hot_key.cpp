/*
 * Passes each claim and release of the hot key to the desktop first and then, with m_tellDriver,
 * to the driver under the same id.
 */
#include "lookout/driver_switch_hot_key.h"

#include "lookout/lookout_ids.h"
#include "lookout/switch_hot_key.h"
#include "lookout/usb_driver.h"

#include <cstdio>

namespace vexa {

DriverSwitchHotKey::DriverSwitchHotKey(SwitchHotKey& desktop, CUSBDriver& driver, bool tellDriver, Clock now)
    : m_desktop(desktop), m_driver(driver), m_tellDriver(tellDriver), m_now(std::move(now)) {}

void DriverSwitchHotKey::UnregisterSwitchHotKey() {
    m_desktop.UnregisterSwitchHotKey();
    if (m_tellDriver) {
        m_driver.SetHotKey(static_cast<int>(HOTKEY_SWITCH), 0, 0);
    }
}

void DriverSwitchHotKey::RegisterSwitchHotKey(const SettingsBlock& settings) {
    m_desktop.RegisterSwitchHotKey(settings);
    if (!m_tellDriver) {
        return;
    }
    const HotKeyCombination combination = switchHotKeyCombination(settings);
    // A refusal ends here, so the line below is only printed for a combination the driver took.
    if (!m_driver.SetHotKey(static_cast<int>(HOTKEY_SWITCH), combination.modifiers, combination.virtualKey)) {
        return;
    }
    const std::string& keyboard = m_driver.KeyboardName(m_now());
    if (keyboard.empty() || keyboard == SIMULATED_KEYBOARD_NAME) {
        return;
    }
    std::string line = "the driver reports the quick-switch hot key " + hotKeyCombinationText(combination) +
                       " from the keyboard \"" + keyboard + "\"";
    // m_said holds the last line printed: a reload that changes nothing stays silent, while
    // switching from one combination to another and back prints each time.
    if (line != m_said) {
        std::fprintf(stderr, "Lookout: %s\n", line.c_str());
        m_said = std::move(line);
    }
}

} // namespace vexa
