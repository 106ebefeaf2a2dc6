#include "lookout/desktop_events.h"
#include "lookout/usb_driver.h"
#include "platform/desktop/hot_keys.h"
#include "platform/device/device.h"
#include "platform/keys/key_table.h"
#include "platform/loop/window_messages.h"

#include <array>

namespace vexa {

static_assert(HOT_KEY_MOD_ALT == platform::MOD_ALT && HOT_KEY_MOD_CONTROL == platform::MOD_CONTROL &&
                  HOT_KEY_MOD_SHIFT == platform::MOD_SHIFT && HOT_KEY_MOD_WIN == platform::MOD_WIN,
              "the driver's hot-key modifiers are the desktop's");

bool CUSBDriver::SetHotKey(int id, unsigned modifiers, unsigned virtualKey) {
    {
        std::lock_guard lock(m_hotKeyMutex);
        m_hotKey = {id, modifiers, virtualKey};
    }
    const std::shared_ptr<platform::Device> current = device();
    return current && sendHotKey(*current);
}

bool CUSBDriver::sendHotKey(platform::Device& device) {
    ReportedHotKey hotKey;
    {
        std::lock_guard lock(m_hotKeyMutex);
        hotKey = m_hotKey;
    }
    const std::uint16_t key =
        hotKey.virtualKey > 0 && hotKey.virtualKey <= 0xFF
            ? platform::linuxKeyOfVirtualKey(static_cast<std::uint8_t>(hotKey.virtualKey)).value_or(0)
            : 0;
    if (hotKey.virtualKey != 0 && (key == 0 || hotKey.modifiers > 0xFF)) {
        return false;
    }
    const std::array<std::uint8_t, HOT_KEY_SIZE> input{static_cast<std::uint8_t>(key != 0 ? hotKey.modifiers : 0), 0,
                                                       static_cast<std::uint8_t>(key & 0xFF),
                                                       static_cast<std::uint8_t>(key >> 8)};
    return device.control(IOCTL_SET_HOT_KEY, input, {});
}

void CUSBDriver::resendHotKey(platform::Device& device) {
    bool set = false;
    {
        std::lock_guard lock(m_hotKeyMutex);
        set = m_hotKey.virtualKey != 0;
    }
    if (set) {
        sendHotKey(device);
    }
}

void CUSBDriver::postHotKey() {
    ReportedHotKey hotKey;
    {
        std::lock_guard lock(m_hotKeyMutex);
        hotKey = m_hotKey;
    }
    if (m_receiver != 0 && hotKey.virtualKey != 0) {
        m_bus.postMessage(m_receiver, platform::WM_HOTKEY, static_cast<platform::WParam>(hotKey.id),
                          hotKeyLParam(hotKey.modifiers, hotKey.virtualKey));
    }
}

} // namespace vexa
