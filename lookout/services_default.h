#pragma once

// Stand-ins for the parts of Lookout that are not built yet: each call writes a debug line and does
// nothing else. The driver cannot be opened, so there is no tray icon and no automatic Workbench start.

#include "lookout/services.h"

namespace vexa {

class DefaultServices : public DeviceLink,
                        public KeyDownload,
                        public TrayIcon,
                        public SwitchHotKey,
                        public ProfileSwitching,
                        public MacroRepeat,
                        public FunctionDispatcher,
                        public CompanionWindows,
                        public SessionNotifications {
public:
    bool Create(platform::WindowHandle receiver) override;
    bool Open(const std::string& devicePath) override;
    bool Close() override;
    void StopServiceThread() override;
    void DestroyLinkWindow() override;
    void OnSessionChange(platform::WParam event) override;
    void SendButtonSetting(int argument) override;
    void AddTrayIcon() override;
    void DeleteTrayIcon() override;
    void ShowTrayMenu() override;
    void UnregisterSwitchHotKey() override;
    void RegisterSwitchHotKey(const SettingsBlock& settings) override;
    void CheckAutoSwitch() override;
    void OnHotKey(platform::WParam id, platform::LParam keys) override;
    void OnMacroTimer(platform::WParam timerId) override;
    void ProcessMouseEvent(std::uint32_t eventWord) override;
    void CloseCompanionWindows(platform::WindowHandle announcedWorkbench) override;
    void RegisterSessionNotification(platform::WindowHandle window) override;
    void UnregisterSessionNotification() override;
};

} // namespace vexa
