#pragma once

// The program's settings as the shell loads them and the profile switch saves them.

#include "common/settings/program_settings.h"
#include "lookout/services.h"

#include <functional>

namespace vexa {

class StoredSettings : public SettingsSource, public SettingsSaver {
public:
    // `releaseMemory` hands back what a load or save held only while it ran.
    StoredSettings(ProgramSettings& settings, std::function<void()> releaseMemory)
        : m_settings(settings), m_releaseMemory(std::move(releaseMemory)) {}

    const SettingsBlock& LoadSettings() override;
    // A save that does not store the whole image is said in one line on standard error: Lookout has no
    // window to show it in.
    void SaveSettings() override;
    void HoldActiveProfile() override;

private:
    ProgramSettings& m_settings;
    std::function<void()> m_releaseMemory;
};

} // namespace vexa
