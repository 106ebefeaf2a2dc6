#pragma once

// Lookout's state as its control interface shows it, read from the parts that hold it: the settings
// image (profile and layer), the switching service (hot key, foreground program) and the driver link.

#include "common/settings/settings_block.h"
#include "lookout/control.h"
#include "lookout/profile_switching.h"
#include "lookout/usb_driver.h"
#include "platform/loop/loop.h"

#include <string>
#include <vector>

namespace vexa {

// The profiles of `settings` in their order, with their names and bound programs.
std::vector<ProfileListing> profileListings(const SettingsBlock& settings);

class LookoutStatus : public LookoutStateSource {
public:
    LookoutStatus(const SettingsBlock& settings, const ProfileSwitchingService& switching, CUSBDriver& driver,
                  const platform::Loop& loop, std::string injectionMethod);

    LookoutState State() const override;
    std::vector<ProfileListing> Profiles() const override;

private:
    const SettingsBlock& m_settings;
    const ProfileSwitchingService& m_switching;
    CUSBDriver& m_driver;         // asked for the keyboard's name, which it keeps a while
    const platform::Loop& m_loop; // the clock of that while
    std::string m_injectionMethod;
};

} // namespace vexa
