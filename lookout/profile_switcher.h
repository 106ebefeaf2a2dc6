#pragma once

// The profile switch that a PROFILE key (the function dispatcher) and the automatic switch by foreground
// program both use.

#include <cstdint>

namespace vexa {

class ProfileSwitcher {
public:
    virtual ~ProfileSwitcher() = default;
    // `profile` and `layer` are taken as unsigned: a profile of 10 or more and a layer of 3 or more keep
    // the current one. `showNotice` non-zero shows the on-screen notice.
    virtual void SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) = 0;
};

} // namespace vexa
