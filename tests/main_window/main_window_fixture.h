#pragma once

// The main window on a bus of its own with a stand-in for Lookout, a store in a temporary folder, modal
// modal windows answered as the test says, and a shell that only records.

#include "platform/bus/bus_local.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_environment.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vexa::test {

struct BusMessage {
    std::uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
};

// Lookout's window, as far as the main window talks to it.
class LookoutStandIn : public platform::MessageTarget {
public:
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override {
        received.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<BusMessage> of(std::uint32_t message) const;
    std::vector<BusMessage> received;
};

// What a modal window of the main window was when a test answered it.
struct AskedDialog {
    QString kind; // the dialog's class name
    QString line; // a warning's first line
};

class MainWindowTest : public TempEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the store holds now, and a change saved to it as another program saves.
    std::unique_ptr<SettingsBlock> stored();
    void store(const std::function<void(SettingsBlock&)>& change);
    // The keyboard variant, which only the installation writes.
    void storeLanguage(std::uint32_t language);
    // Lookout's profile switch: on a connection of its own it loads, makes `profile` and its `layer`
    // current, saves and reports the switch to the open window, which the test waits to show it.
    void lookoutSwitches(int profile, int layer);

    // Opens the main window, with panels when given, and waits until it shows.
    CTarnSettingDlg& open(PanelFactory panels = {});
    // The next modal window the main window runs: `act` (when given) does what a user does in it, then the
    // child `button` is clicked. What it was is added to m_asked.
    void answerNext(const char* button, std::function<void(QDialog&)> act = {});
    // The main window's settings connect to the store read-only from now on, so that its saves fail.
    void makeStoreReadOnly();
    void click(Command command);
    void clickKey(int slot);
    // Chooses item `position` of the open key-function menu, or sub-item `subItem` of its sub-menu.
    void choose(int position, int subItem = -1);
    // Waits until what the event loop delivers has arrived.
    bool waitFor(const std::function<bool()>& condition);

    ButtonRecord& shown(int slot);

    platform::QtLoop m_loop;
    std::unique_ptr<platform::LocalBus> m_bus;
    LookoutStandIn m_lookout;
    platform::WindowHandle m_lookoutWindow = 0;
    std::unique_ptr<platform::Registry> m_registry;
    std::unique_ptr<platform::Registry> m_readOnly;
    std::unique_ptr<ProgramSettings> m_settings;
    std::vector<AskedDialog> m_asked;
    std::vector<std::string> m_shellLines;
    std::unique_ptr<platform::Shell> m_shell;
    std::unique_ptr<platform::KeyLayout> m_keyNames;
    std::unique_ptr<CTarnSettingDlg> m_window;
    // The work area the window keeps within: a 1920 x 1080 screen unless a test sets another. (The offscreen
    // platform's own screen is smaller than the window.)
    QRect m_workArea{0, 0, 1920, 1080};
};

} // namespace vexa::test
