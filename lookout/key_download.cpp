/*
 * Builds a mask indexed by device key code from the active layer's key functions and hands it to
 * the driver link. The member function only passes its stored references and converted argument to
 * the free function. The mask is built afresh from the settings on every call, so a changed
 * function reaches the driver with the next download.
 */
#include "lookout/key_download.h"

#include "common/keyboard/key_code_tables.h"
#include "common/settings/function_catalogue.h"
#include "platform/log/debug_log.h"

namespace vexa {

KeyMask buildKeyMask(const SettingsBlock& settings, std::uint32_t flag) {
    KeyMask mask{};
    const KeyCodeTable& table = keyCodeTableFor(settings.Language);
    for (int slot = 0; slot < KEY_COUNT; ++slot) {
        if (marksKey(activeRecord(settings, slot).FunctionCode)) {
            // The language's table turns the slot into the device key code that indexes the mask;
            // unmarked codes keep their initial value.
            mask[table[slot]] = 1;
        }
    }
    if (flag != 0) {
        for (std::uint8_t code : LOCK_PC_KEY_CODES) {
            mask[code] = 1;
        }
    }
    return mask;
}

void SendButtonSetting(const SettingsBlock& settings, CUSBDriver& driver, std::uint32_t flag) {
    const KeyMask mask = buildKeyMask(settings, flag);
    platform::debugLogf("SendButtonSetting information! pBuffer = %x", platform::debugAddress(mask.data()));
    if (driver.IsOpen()) {
        driver.SetKeyInformation(mask);
    }
}

void DriverKeyDownload::SendButtonSetting(int argument) {
    vexa::SendButtonSetting(m_settings, m_driver, static_cast<std::uint32_t>(argument));
}

} // namespace vexa
