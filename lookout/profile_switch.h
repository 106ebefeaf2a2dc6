#pragma once

// The profile switch: the new profile and layer become current, the notice is shown, the new layer's key
// mask goes to the driver, the image is saved and Workbench is told.

#include "common/settings/settings_block.h"
#include "lookout/osd_notice.h"
#include "lookout/profile_switcher.h"
#include "lookout/services.h"
#include "platform/bus/bus.h"

#include <string>

namespace vexa {

class ProfileSwitch : public ProfileSwitcher {
public:
    ProfileSwitch(SettingsBlock& settings, KeyDownload& keys, SettingsSaver& saver, NoticeDisplay& display,
                  platform::Bus& bus, std::string languageFile);

    void SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) override;

private:
    std::u16string noticeText() const;
    void notifyWorkbench();

    SettingsBlock& m_settings;
    KeyDownload& m_keys;
    SettingsSaver& m_saver;
    NoticeDisplay& m_display;
    platform::Bus& m_bus;
    std::string m_languageFile;
};

} // namespace vexa
