/*
 * Sits between the driver object and the bus: calls from the shell go down to the driver, while
 * the driver's callbacks come back as posted messages.
 */
#include "lookout/driver_link.h"

#include "lookout/key_download.h"

namespace vexa {

using namespace platform;

DriverLink::DriverLink(Bus& bus, DeviceProvider& devices, const SettingsBlock& settings)
    : m_bus(bus), m_settings(settings), m_driver(devices) {}

DriverLink::~DriverLink() {
    // The driver is shut down first, while the window its callbacks post to still exists.
    m_driver.Shutdown();
    DestroyLinkWindow();
}

bool DriverLink::Create(WindowHandle receiver) {
    // The receiver and the link window are set before the driver is created, as its callbacks use
    // both.
    m_receiver = receiver;
    m_linkWindow = m_bus.createWindow(*this, LINK_WINDOW_CLASS, LINK_WINDOW_TITLE);
    const bool serving = m_driver.Create(this);
    return m_linkWindow != 0 && serving;
}

bool DriverLink::Open(const std::string& devicePath) {
    return m_driver.Open(devicePath);
}

bool DriverLink::Close() {
    return m_driver.Close();
}

void DriverLink::StopServiceThread() {
    m_driver.Shutdown();
}

void DriverLink::DestroyLinkWindow() {
    if (m_linkWindow != 0) {
        m_bus.destroyWindow(m_linkWindow);
        // Zeroing the handle lets both the shell's shut-down and the destructor call this.
        m_linkWindow = 0;
    }
}

void DriverLink::OnSessionChange(WParam event) {
    m_driver.OnSessionChange(static_cast<std::uint32_t>(event));
}

void DriverLink::SendButtonSetting(int argument) {
    // The qualified name selects the free function; unqualified, the member would hide it.
    vexa::SendButtonSetting(m_settings, m_driver, static_cast<std::uint32_t>(argument));
}

void DriverLink::postDeviceEvent(std::uint32_t word) {
    m_bus.postMessage(m_receiver, UM_DEVICE_EVENT, word, 0);
}

void DriverLink::postDeviceChange() {
    m_bus.postMessage(m_linkWindow, WM_DEVICECHANGE, 0, 0);
}

LResult DriverLink::handleMessage(std::uint32_t message, WParam, LParam) {
    if (message != WM_DEVICECHANGE) {
        return 0;
    }
    m_driver.OnDeviceChange();
    return 1;
}

} // namespace vexa
