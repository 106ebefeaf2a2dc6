#pragma once

#include "lookout/services.h"

namespace vexa {

// The program-wide settings image, loaded from the user's store.
class StoreSettingsSource : public SettingsSource {
public:
    const SettingsBlock& LoadSettings() override;
};

} // namespace vexa
