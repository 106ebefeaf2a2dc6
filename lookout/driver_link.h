#pragma once

// The shell's driver link and key download, answered by CUSBDriver and SendButtonSetting. Key events
// travel from the service thread to the main window as posted UM_DEVICE_EVENT messages; device changes
// reach the link's own hidden window as WM_DEVICECHANGE, so both are acted on by the window thread in
// the order they arrived.

#include "common/settings/settings_block.h"
#include "lookout/services.h"
#include "lookout/usb_driver.h"
#include "platform/bus/bus.h"

namespace vexa {

inline constexpr char LINK_WINDOW_TITLE[] = "ZevededavUdazaZureza";
inline constexpr char LINK_WINDOW_CLASS[] = "CUSBDriver";

class DriverLink : public DeviceLink, public KeyDownload, private DeviceEventReceiver, private platform::MessageTarget {
public:
    // `settings` is the program-wide image, read at each key download.
    DriverLink(platform::Bus& bus, platform::DeviceProvider& devices, const SettingsBlock& settings);
    ~DriverLink() override;
    DriverLink(const DriverLink&) = delete;
    DriverLink& operator=(const DriverLink&) = delete;

    bool Create(platform::WindowHandle receiver) override;
    bool Open(const std::string& devicePath) override;
    bool Close() override;
    void StopServiceThread() override;
    void DestroyLinkWindow() override;
    void OnSessionChange(platform::WParam event) override;
    void SendButtonSetting(int argument) override;

    // The link itself, for the parts that ask whether the device is open or download a mask of their own.
    CUSBDriver& driver() { return m_driver; }

private:
    void postDeviceEvent(std::uint32_t word) override;
    void postDeviceChange() override;
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

    platform::Bus& m_bus;
    const SettingsBlock& m_settings;
    CUSBDriver m_driver;
    platform::WindowHandle m_receiver = 0;
    platform::WindowHandle m_linkWindow = 0;
};

} // namespace vexa
