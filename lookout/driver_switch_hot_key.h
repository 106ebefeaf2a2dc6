#pragma once

// The quick-switch hot key also told to the driver, for a desktop whose hot keys do not reach every program
// (a Wayland session without the portal's GlobalShortcuts): the driver sees every key of a real keyboard it
// holds and reports the combination's presses itself. The desktop's hot key is claimed as before; where
// the driver takes the keys, the desktop never sees them, so a press is not reported twice.

#include "lookout/main_window_ref.h"
#include "lookout/services.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vexa {

class CUSBDriver;

class DriverSwitchHotKey final : public SwitchHotKey {
public:
    using Clock = std::function<std::uint64_t()>;

    // Without `tellDriver` this is the desktop's hot key alone. `now` is the loop's clock, for the name of the
    // keyboard the driver serves.
    DriverSwitchHotKey(SwitchHotKey& desktop, CUSBDriver& driver, bool tellDriver, Clock now);

    void UnregisterSwitchHotKey() override;
    void RegisterSwitchHotKey(const SettingsBlock& settings) override;

private:
    SwitchHotKey& m_desktop;
    CUSBDriver& m_driver;
    bool m_tellDriver;
    Clock m_now;
    std::optional<std::string> m_said;
};

} // namespace vexa
