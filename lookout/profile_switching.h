#pragma once

// The automatic switch by foreground program (every TIMER_AUTOSWITCH tick) and the quick-switch hot key,
// which clears the driver's key mask so the keyboard types only its own keystrokes, and marks the keys
// again at the next press.

#include "common/settings/settings_block.h"
#include "lookout/main_window_ref.h"
#include "lookout/profile_switcher.h"
#include "lookout/services.h"
#include "lookout/usb_driver.h"
#include "platform/desktop/app_id_program.h"
#include "platform/desktop/desktop.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexa {

inline constexpr char OSD_EXE_NAME[] = "OSD.exe";

// The first profile whose Exe equals `exeName` (without regard to case) and that switches automatically.
std::optional<int> autoSwitchTarget(const SettingsBlock& settings, std::string_view exeName);

class ProfileSwitchingService : public ProfileSwitching {
public:
    ProfileSwitchingService(const SettingsBlock& settings, platform::Desktop& desktop, ProfileSwitcher& switcher,
                            KeyDownload& keys, CUSBDriver& driver, platform::Loop& loop, MainWindowLookup mainWindow,
                            platform::AppEntrySource appEntries = {});

    void CheckAutoSwitch() override;
    void OnHotKey(platform::WParam id, platform::LParam keys) override;
    void SetFunctionsEnabled(bool enabled) override;

    bool SwitchModeActive() const { return m_switchModeActive; }
    // The foreground program's file name as the last check saw it; empty when there was none.
    const std::string& ForegroundProgram() const { return m_foregroundProgram; }

private:
    std::optional<int> foregroundTarget();
    std::optional<std::string> programOf(const platform::ForegroundWindow& foreground);

    const SettingsBlock& m_settings;
    platform::Desktop& m_desktop;
    ProfileSwitcher& m_switcher;
    KeyDownload& m_keys;
    CUSBDriver& m_driver;
    platform::Loop& m_loop;
    MainWindowLookup m_mainWindow;
    platform::AppEntrySource m_appEntries;
    // The last app id that stood for the foreground program, and the executable found for it.
    std::string m_appId;
    std::string m_appIdProgram;
    bool m_switchModeActive = false;
    std::string m_foregroundProgram;
};

} // namespace vexa
