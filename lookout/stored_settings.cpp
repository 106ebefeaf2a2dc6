/*
 * Passes loading and saving on to ProgramSettings.
 */
#include "lookout/stored_settings.h"

#include <cstdio>

namespace vexa {

const SettingsBlock& StoredSettings::LoadSettings() {
    m_settings.LoadSettings();
    return m_settings.image();
}

void StoredSettings::SaveSettings() {
    const SaveResult result = m_settings.SaveSettings();
    // SaveSettings returns nothing, so the caller carries on as usual after a failed save.
    if (!result.saved) {
        std::fprintf(stderr, "Lookout: the settings were not saved completely: %s\n", result.reason.c_str());
    }
}

} // namespace vexa
