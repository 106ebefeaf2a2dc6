#pragma once

// The main window on a bus of its own with a stand-in for Lookout, a store in a temporary folder, modal
// windows that answer at once as the test says, and a shell that only records.

#include "platform/bus/bus_local.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_environment.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <deque>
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

class PresetDialogs : public MainDialogs {
public:
    int warning(QWidget* owner, int kind) override;
    std::optional<ProfileTarget> profileSwitch(QWidget* owner, const SettingsBlock& settings,
                                               const ProfileTarget& target) override;
    std::optional<ProgramChoice> programLaunch(QWidget* owner, const ProgramChoice& program) override;
    void saveFailed(QWidget* owner, const QString& reason) override;

    // Answers, used once each in order; OK when none is left.
    std::deque<int> warningAnswers;
    std::optional<ProfileTarget> profileAnswer;
    std::optional<ProgramChoice> programAnswer;

    std::vector<int> warningsAsked;
    std::vector<ProfileTarget> profilesAsked;
    std::vector<ProgramChoice> programsAsked;
    std::vector<QString> saveFailures;
};

// The store, able to refuse a save with a reason.
class TestSettings : public EditedSettings {
public:
    explicit TestSettings(platform::Registry& registry) : m_stored(registry) {}
    SettingsBlock& image() override { return m_stored.image(); }
    void load() override { m_stored.load(); }
    SaveOutcome save() override;

    std::optional<std::string> refuseWith;
    int saves = 0;

private:
    StoredSettings m_stored;
};

class MainWindowTest : public TempEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the store holds now, and a change saved to it as another program saves.
    std::unique_ptr<SettingsBlock> stored();
    void store(const std::function<void(SettingsBlock&)>& change);

    // Opens the main window, with panels when given, and waits until it shows.
    CTarnSettingDlg& open(PanelFactory panels = {});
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
    std::unique_ptr<TestSettings> m_settings;
    PresetDialogs m_dialogs;
    std::vector<std::string> m_shellLines;
    std::unique_ptr<platform::Shell> m_shell;
    std::unique_ptr<platform::KeyLayout> m_keyNames;
    std::unique_ptr<CTarnSettingDlg> m_window;
};

} // namespace vexa::test
