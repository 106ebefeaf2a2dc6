#pragma once

// What the function dispatcher reaches beyond the path a benchmark times: no foreground window, and a
// tray, driver, profile switcher and shell that take every call and do nothing.

#include "lookout/profile_switcher.h"
#include "lookout/services.h"
#include "platform/desktop/window_commands.h"
#include "platform/shell/shell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa::bench {

class NoForeground : public platform::WindowCommands {
public:
    std::optional<platform::ForegroundInfo> GetForegroundWindow() override { return std::nullopt; }
    void SendSysCommand(std::uint64_t, std::uint32_t) override {}
    void BringToFront(platform::WindowHandle) override {}
};

class Elsewhere : public TrayIcon, public KeyDownload, public ProfileSwitcher, public platform::Shell {
public:
    void AddTrayIcon() override {}
    void DeleteTrayIcon() override {}
    void ShowTrayMenu() override {}
    void SendButtonSetting(int) override {}
    void SwitchProfile(std::int32_t, std::int32_t, std::uint32_t) override {}
    bool open(const std::string&) override { return false; }
    bool start(const std::vector<std::string>&) override { return false; }
};

} // namespace vexa::bench
