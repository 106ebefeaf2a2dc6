#pragma once

// Stand-ins for the parts of Lookout that are not built yet: each call writes a debug line and does
// nothing else.

#include "lookout/profile_switcher.h"
#include "lookout/services.h"

namespace vexa {

class DefaultServices : public TrayIcon,
                        public SwitchHotKey,
                        public ProfileSwitching,
                        public MacroRepeat,
                        public FunctionDispatcher,
                        public CompanionWindows,
                        public ProfileSwitcher {
public:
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
    void SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) override;
};

} // namespace vexa
