#pragma once

// Profile switching, the notice, the hot key, the tray icon and the companion windows as Lookout runs
// them on this machine's desktop, built in one place for the program's main.

#include "common/settings/program_settings.h"
#include "lookout/companion_windows.h"
#include "lookout/desktop_events.h"
#include "lookout/driver_switch_hot_key.h"
#include "lookout/osd_notice.h"
#include "lookout/profile_switch.h"
#include "lookout/profile_switching.h"
#include "lookout/switch_hot_key.h"
#include "lookout/tray_icon.h"
#include "platform/runtime/install_layout.h"

#include <memory>

namespace vexa {

class SwitchingParts {
public:
    // The switch changes the profile and layer of `settings` and saves it through `saver`.
    SwitchingParts(ProgramSettings& settings, SettingsSaver& saver, platform::Bus& bus, platform::Loop& loop,
                   platform::Desktop& desktop, ProgramStarter& starter, KeyDownload& keys, CUSBDriver& driver,
                   const platform::InstallLayout& layout, const MainWindowLookup& mainWindow, StopRequest& stop,
                   bool driverReportsHotKey);

    ProfileSwitcher& switcher() { return m_switch; }
    TrayIcon& tray() { return m_trayIcon; }
    SwitchHotKey& hotKey() { return m_driverHotKey; }
    ProfileSwitchingService& switching() { return m_switching; }
    CompanionWindows& companions() { return m_companions; }

private:
    std::unique_ptr<platform::Tray> m_tray;
    OsdNotice m_notice;
    ProfileSwitch m_switch;
    ProfileSwitchingService m_switching;
    DesktopSwitchHotKey m_hotKey;
    DriverSwitchHotKey m_driverHotKey;
    DesktopEvents m_events;
    LookoutTrayIcon m_trayIcon;
    BusCompanionWindows m_companions;
};

} // namespace vexa
