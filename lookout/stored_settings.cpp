#include "lookout/stored_settings.h"

#include <cstdio>

namespace vexa {

const SettingsBlock& StoredSettings::LoadSettings() {
    m_settings.LoadSettings();
    m_releaseMemory();
    return m_settings.image();
}

void StoredSettings::HoldActiveProfile() {
    m_settings.holdActiveProfile();
    m_releaseMemory();
}

void StoredSettings::SaveSettings() {
    const SaveResult result = m_settings.SaveSettings();
    m_releaseMemory();
    if (!result.saved) {
        std::fprintf(stderr, "Lookout: the settings were not saved completely: %s\n", result.reason.c_str());
    }
}

} // namespace vexa
