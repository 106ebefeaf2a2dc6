#pragma once

// Lookout's hidden main window, titled "VexaLookout": every event Lookout acts on arrives here, on the
// window's thread - key events from the driver's service thread, tray clicks, timers, the hot key,
// session changes, and Workbench's messages about saved settings and its own window.

#include "lookout/control.h"
#include "lookout/services.h"
#include "platform/bus/bus.h"
#include "platform/loop/loop.h"
#include "platform/runtime/install_layout.h"

#include <filesystem>
#include <functional>

namespace vexa {

struct LookoutSettings {
    platform::InstallLayout layout;  // where Workbench and the language file are
    bool startConfiguration = false; // start Workbench once the driver is open
};

class CCorvidMon : public platform::MessageTarget, public LookoutControl {
public:
    CCorvidMon(platform::Bus& bus, platform::Loop& loop, const LookoutServices& services, LookoutSettings settings);
    ~CCorvidMon() override;
    CCorvidMon(const CCorvidMon&) = delete;
    CCorvidMon& operator=(const CCorvidMon&) = delete;

    // Registers the window and runs its start-up; false when either fails (the window is then gone).
    bool Create();
    // Shut-down, then the window goes and the loop ends.
    void DestroyWindow();

    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

    void Reload() override;
    void OpenWorkbench() override;
    void Quit() override;
    void SwitchProfile(std::int32_t profile, std::int32_t layer, bool showNotice) override;
    void SetFunctionsEnabled(bool enabled) override;
    LookoutState State() const override;
    std::vector<ProfileListing> Profiles() const override;

    // Called after every message the window handled, which is where its state can change.
    void setStateObserver(std::function<void()> observer) { m_stateObserver = std::move(observer); }

    platform::WindowHandle handle() const { return m_handle; }
    platform::WindowHandle configWindow() const { return m_configWindow; }
    const std::filesystem::path& languageFile() const { return m_languageFile; }

private:
    int OnCreate();
    void OnDestroy();
    platform::LResult dispatch(std::uint32_t message, platform::WParam wParam, platform::LParam lParam);
    platform::LResult OnReloadSettings();
    void OnConfigWindow(platform::WParam window);
    void OnTrayNotify(platform::LParam mouseMessage);
    void OnCommand(platform::WParam wParam);
    void OnTimer(platform::WParam id);

    platform::Bus& m_bus;
    platform::Loop& m_loop;
    LookoutServices m_services;
    LookoutSettings m_settings;
    std::filesystem::path m_languageFile;
    platform::WindowHandle m_handle = 0;
    platform::WindowHandle m_configWindow = 0;
    std::function<void()> m_stateObserver;
    // Sent with UM_CONFIG_REPLY; Workbench takes no action on it.
    const platform::LResult m_replyValue = -1;
};

} // namespace vexa
