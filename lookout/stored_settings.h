#pragma once

// The program's settings as the shell loads them and the profile switch saves them.

#include "common/settings/program_settings.h"
#include "lookout/services.h"

namespace vexa {

class StoredSettings : public SettingsSource, public SettingsSaver {
public:
    explicit StoredSettings(ProgramSettings& settings) : m_settings(settings) {}

    const SettingsBlock& LoadSettings() override;
    // A save that does not store the whole image is said in one line on standard error: Lookout has no
    // window to show it in.
    void SaveSettings() override;

private:
    ProgramSettings& m_settings;
};

} // namespace vexa
