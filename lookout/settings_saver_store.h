#pragma once

#include "lookout/profile_switch.h"

namespace vexa {

// Saves the program-wide settings image to the user's store.
class StoreSettingsSaver : public SettingsSaver {
public:
    void SaveSettings() override;
};

} // namespace vexa
