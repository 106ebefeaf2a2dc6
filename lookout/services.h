#pragma once

// What Lookout's shell calls on the parts around it: the driver link, the key download, the tray icon,
// the quick-switch hot key, profile switching, macro repeats, the function dispatcher, the companion
// programs, session notifications, program start, the settings store and what Lookout shows of its
// state. Each is a small interface, so that the shell runs the same calls in the same order whether the
// real part or a test double answers.

#include "common/settings/settings_block.h"
#include "lookout/control.h"
#include "lookout/profile_switcher.h"
#include "platform/bus/messages.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vexa {

// The driver link as the shell calls it; CUSBDriver (lookout/usb_driver.h) is the link.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    // Semaphore, service thread and the link's hidden window; events go to `receiver`.
    virtual bool Create(platform::WindowHandle receiver) = 0;
    virtual bool Open(const std::string& devicePath) = 0;
    virtual bool Close() = 0;
    virtual void StopServiceThread() = 0;
    virtual void DestroyLinkWindow() = 0;
    // WM_WTSSESSION_CHANGE: the session was locked, unlocked or switched.
    virtual void OnSessionChange(platform::WParam event) = 0;
    // UM_DEVICE_EVENT: the main window takes `word` to handle it, so it no longer counts as waiting.
    virtual void KeyEventTaken(std::uint32_t word) = 0;
};

class KeyDownload {
public:
    virtual ~KeyDownload() = default;
    // Downloads the key mask of the active layer to the driver.
    virtual void SendButtonSetting(int argument) = 0;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void AddTrayIcon() = 0;
    virtual void DeleteTrayIcon() = 0;
    virtual void ShowTrayMenu() = 0;
};

class SwitchHotKey {
public:
    virtual ~SwitchHotKey() = default;
    virtual void UnregisterSwitchHotKey() = 0;
    // Registers HOTKEY_SWITCH from bCustomSwitch and SwitchCode.
    virtual void RegisterSwitchHotKey(const SettingsBlock& settings) = 0;
};

class ProfileSwitching {
public:
    virtual ~ProfileSwitching() = default;
    // The automatic switch by foreground program, on every TIMER_AUTOSWITCH tick.
    virtual void CheckAutoSwitch() = 0;
    virtual void OnHotKey(platform::WParam id, platform::LParam keys) = 0;
    // The hot key's effect asked for directly: nothing when the key functions already are as asked.
    virtual void SetFunctionsEnabled(bool enabled) = 0;
};

class MacroRepeat {
public:
    virtual ~MacroRepeat() = default;
    // TIMER_MACRO_HOLD or TIMER_MACRO_TOGGLE: one more play of the stored macro.
    virtual void OnMacroTimer(platform::WParam timerId) = 0;
};

class FunctionDispatcher {
public:
    virtual ~FunctionDispatcher() = default;
    // UM_DEVICE_EVENT: one event word of the driver.
    virtual void ProcessMouseEvent(std::uint32_t eventWord) = 0;
};

class CompanionWindows {
public:
    virtual ~CompanionWindows() = default;
    // At shut-down: Workbench's announced window (0 when none), the notice display and Workbench by title.
    virtual void CloseCompanionWindows(platform::WindowHandle announcedWorkbench) = 0;
};

class SessionNotifications {
public:
    virtual ~SessionNotifications() = default;
    virtual void RegisterSessionNotification(platform::WindowHandle window) = 0;
    virtual void UnregisterSessionNotification() = 0;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts the program with no arguments and show state normal; the outcome is not reported.
    virtual void StartProgram(const std::filesystem::path& program) = 0;
};

class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    // Replaces the program-wide image with the stored one and returns it.
    virtual const SettingsBlock& LoadSettings() = 0;
};

class SettingsSaver {
public:
    virtual ~SettingsSaver() = default;
    // Writes the program-wide image to the store.
    virtual void SaveSettings() = 0;
    // The image's active profile changed: its key records are read in where the image does not hold them.
    virtual void HoldActiveProfile() = 0;
};

struct LookoutServices {
    DeviceLink& device;
    KeyDownload& keys;
    TrayIcon& tray;
    SwitchHotKey& hotKey;
    ProfileSwitching& switching;
    MacroRepeat& macros;
    FunctionDispatcher& dispatcher;
    CompanionWindows& companions;
    SessionNotifications& session;
    ProgramStarter& starter;
    SettingsSource& settings;
    ProfileSwitcher& switcher;
    LookoutStateSource& state;
};

} // namespace vexa
