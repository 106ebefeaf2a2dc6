#pragma once

// The key download: which keys of the active layer the driver reports instead of letting them type.

#include "common/settings/settings_block.h"
#include "lookout/services.h"
#include "lookout/usb_driver.h"

#include <cstdint>

namespace vexa {

// Device key codes that LOCK_PC adds to the mask, so that the driver reports those keys too.
inline constexpr std::uint8_t LOCK_PC_KEY_CODES[] = {158, 36};

// The mask of the active layer of the active profile: every slot with a non-zero function marks its key;
// a non-zero `flag` adds the LOCK_PC entries.
KeyMask buildKeyMask(const SettingsBlock& settings, std::uint32_t flag);

// Downloads that mask when the device is open; when it is closed nothing is sent or remembered.
void SendButtonSetting(const SettingsBlock& settings, CUSBDriver& driver, std::uint32_t flag);

// The key download of the running program: the mask of its image, read at each download, to its driver
// link.
class DriverKeyDownload : public KeyDownload {
public:
    DriverKeyDownload(const SettingsBlock& settings, CUSBDriver& driver) : m_settings(settings), m_driver(driver) {}

    void SendButtonSetting(int argument) override;

private:
    const SettingsBlock& m_settings;
    CUSBDriver& m_driver;
};

} // namespace vexa
