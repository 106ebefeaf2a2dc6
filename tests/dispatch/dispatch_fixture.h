#pragma once

// A dispatcher on a virtual-time loop and an in-process bus, with every outside effect written down as
// text lines: injected input as the input recorder writes it ("<ms> key <vk> <scan> <flags>",
// "<ms> mouse <flags> <data>"), shell requests ("<ms> open <path>"), and the calls on the tray icon,
// the key download, the profile switch and the foreground window ("<ms> <call>").

#include "common/settings/settings_block.h"
#include "lookout/function_dispatcher.h"
#include "lookout/function_ids.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "platform/media/media.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::test {

// One word from the driver at a time, in ms.
struct DriverEvent {
    std::uint64_t at;
    std::uint32_t word;
};

inline std::uint32_t released(std::uint32_t code) {
    return code | 0x80000000u;
}

// The session bus's players as the media functions see them: the names of those running, in the order
// they appeared, the first being current; each call is written down as "<call> <action> <name>".
class RecordedDesktopPlayers : public platform::DesktopPlayers {
public:
    explicit RecordedDesktopPlayers(std::function<void(const std::string&)> note) : m_note(std::move(note)) {}

    bool command(platform::MediaAction action, std::string_view name) override;
    bool raise(std::string_view name) override;
    std::optional<std::string> desktopEntry(std::string_view name) const override;
    std::vector<platform::DesktopPlayer> running() const override;

    std::vector<std::string> names;
    std::map<std::string, std::string> desktopEntries;

private:
    const std::string* find(std::string_view name) const;

    std::function<void(const std::string&)> m_note;
};

class DispatchFixture : public ::testing::Test,
                        public platform::MessageTarget,
                        public TrayIcon,
                        public KeyDownload,
                        public ProfileSwitcher,
                        public platform::WindowCommands {
protected:
    DispatchFixture();
    ~DispatchFixture() override;

    // Lookout's main window: driver words go to the dispatcher, timer ticks to the macro player.
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

    void AddTrayIcon() override { note("AddTrayIcon"); }
    void DeleteTrayIcon() override { note("DeleteTrayIcon"); }
    void ShowTrayMenu() override { note("ShowTrayMenu"); }
    void SendButtonSetting(int argument) override { note("SendButtonSetting " + std::to_string(argument)); }
    void SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) override;
    std::optional<platform::ForegroundInfo> GetForegroundWindow() override { return foreground; }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override;
    void BringToFront(std::uint64_t window) override;

    // The dispatcher, made at first use so that a test can set the version class first.
    CFunctionDispatcher& dispatcher();

    // The record of a slot in the active layer of the active profile.
    ButtonRecord& slot(int index) { return activeRecord(*settings, index); }
    ButtonRecord& assignSingleKey(int index, std::uint8_t vk);
    ButtonRecord& assignMacro(int index, std::uint32_t repeatMode, std::vector<MacroEvent> events);
    // A string value in the machine's store.
    void registerValue(const std::string& key, const std::string& name, const std::string& text);

    // Posts each word at its time, as the driver's thread would, also while a function waits, and lets
    // the loop run `tailMs` after the last; returns every line written meanwhile.
    std::vector<std::string> play(const std::vector<DriverEvent>& events, std::uint64_t tailMs = 0);
    // The same from the present time on: event times and the times of the lines count from now.
    std::vector<std::string> playFromNow(const std::vector<DriverEvent>& events, std::uint64_t tailMs = 0);
    // Drains the lines written so far.
    std::vector<std::string> take();

    void note(const std::string& call);

    platform::VirtualLoop loop;
    platform::LocalBus bus{loop};
    StopRequest stop{loop};
    platform::WindowHandle mainWindow = 0;
    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    std::unique_ptr<platform::Registry> machine;
    std::unique_ptr<platform::Registry> user;
    std::optional<platform::ForegroundInfo> foreground;
    int osVersionClass = 6;
    RecordedDesktopPlayers desktopPlayers{[this](const std::string& call) { note(call); }};
    std::string chosenPlayer;
    // The environment the desktop entries are looked for with.
    std::map<std::string, std::string> environment;
    std::vector<std::string> lines;

private:
    std::unique_ptr<platform::Input> m_input;
    std::unique_ptr<platform::Shell> m_shell;
    std::unique_ptr<MainWindowTimers> m_timers;
    std::unique_ptr<CFunctionDispatcher> m_dispatcher;
};

// A media player's main window on the bus: writes down each message it gets as "<message> <wParam>
// <lParam>" in hexadecimal.
class PlayerWindow : public platform::MessageTarget {
public:
    PlayerWindow(platform::Bus& bus, const std::string& className, const std::string& title);
    ~PlayerWindow() override;
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

    std::vector<std::string> received;

private:
    platform::Bus& m_bus;
    platform::WindowHandle m_handle;
};

} // namespace vexa::test
