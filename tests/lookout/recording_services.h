/*
 * Stands in for the whole set of services around Lookout's shell with one object that does no real
 * work. Each service method turns its call into a line of text and hands it to record(), which
 * appends it to one shared list, so the order across different services is kept. A test passes
 * services() to the shell, drives it, and then compares the list or takes it step by step. Queries
 * about state and the key backlog leave no line. Fields set beforehand decide what Open answers,
 * which settings are loaded and what else happens on each call.
 */
#pragma once

#include "lookout/key_backlog.h"
#include "lookout/services.h"
#include "platform/loop/loop.h"
#include "platform/runtime/install_layout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::test {

// An installation the shell tests pretend to run from; nothing is read there.
inline const platform::InstallLayout OPT_LAYOUT{"/opt/vexa/bin", "/opt/vexa/lib", "/opt/vexa/share"};

// Every service of Lookout's shell at once; each call is written down as one line, so a test can
// compare the order of calls with the order the shell must keep.
class RecordingServices : public DeviceLink,
                          public KeyDownload,
                          public TrayIcon,
                          public SwitchHotKey,
                          public ProfileSwitching,
                          public MacroRepeat,
                          public FunctionDispatcher,
                          public CompanionWindows,
                          public SessionNotifications,
                          public ProgramStarter,
                          public SettingsSource,
                          public ProfileSwitcher,
                          public LookoutStateSource {
public:
    // The same object fills all thirteen places, each time seen through another base, so it must
    // live as long as the shell that uses it.
    LookoutServices services() {
        return {*this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this};
    }

    bool Create(platform::WindowHandle receiver) override {
        record("Create " + std::to_string(receiver));
        return true;
    }
    bool Open(const std::string& devicePath) override {
        record("Open " + devicePath);
        // The attempt is written down whether or not it succeeds. With the default false a test
        // sees the path without a device; it sets openSucceeds for the other one.
        return openSucceeds;
    }
    bool Close() override {
        record("Close");
        return true;
    }
    void StopServiceThread() override { record("StopServiceThread"); }
    void DestroyLinkWindow() override { record("DestroyLinkWindow"); }
    void OnSessionChange(platform::WParam event) override { record("OnSessionChange " + std::to_string(event)); }
    // Not written down: a test that wants the bound puts its driver words through `backlog`.
    void KeyEventTaken(std::uint32_t word) override { backlog.Taken(word); }
    void SendButtonSetting(int argument) override { record("SendButtonSetting " + std::to_string(argument)); }
    void AddTrayIcon() override { record("AddTrayIcon"); }
    void DeleteTrayIcon() override { record("DeleteTrayIcon"); }
    void ShowTrayMenu() override { record("ShowTrayMenu"); }
    void UnregisterSwitchHotKey() override { record("UnregisterSwitchHotKey"); }
    void RegisterSwitchHotKey(const SettingsBlock& block) override {
        // Of the whole block only this one element goes into the line, so a test can tell which
        // settings were registered by giving it a value of its own.
        record("RegisterSwitchHotKey " + std::to_string(block.SwitchCode[2]));
    }
    void CheckAutoSwitch() override { record("CheckAutoSwitch"); }
    void OnHotKey(platform::WParam id, platform::LParam keys) override {
        record("OnHotKey " + std::to_string(id) + " " + std::to_string(keys));
    }
    void SetFunctionsEnabled(bool enabled) override {
        record(std::string("SetFunctionsEnabled ") + (enabled ? "1" : "0"));
    }
    void SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) override {
        // Values are parted by single spaces in parameter order: profile 2, layer 1 and notice 0
        // give "SwitchProfile 2 1 0".
        record("SwitchProfile " + std::to_string(profile) + " " + std::to_string(layer) + " " +
               std::to_string(showNotice));
    }
    LookoutState State() const override { return {}; }
    std::vector<ProfileListing> Profiles() const override { return {}; }
    void OnMacroTimer(platform::WParam timerId) override { record("OnMacroTimer " + std::to_string(timerId)); }
    void ProcessMouseEvent(std::uint32_t eventWord) override {
        record("ProcessMouseEvent " + std::to_string(eventWord));
    }
    void CloseCompanionWindows(platform::WindowHandle announced) override {
        record("CloseCompanionWindows " + std::to_string(announced));
    }
    // The window handle is left out of the line, so tests can compare it without knowing the
    // handle.
    void RegisterSessionNotification(platform::WindowHandle) override { record("RegisterSessionNotification"); }
    void UnregisterSessionNotification() override { record("UnregisterSessionNotification"); }
    void StartProgram(const std::filesystem::path& program) override { record("StartProgram " + program.string()); }
    const SettingsBlock& LoadSettings() override {
        record("LoadSettings");
        // Hands out the recorder's own block, so a test changes `*settings` before the load; the
        // pointer must not be null here.
        return *settings;
    }

    // The line is stored before onCall runs, so the callback already finds it in `calls`. The
    // callback gets this function's own copy of the text, which stays valid even if it calls
    // take() or causes further calls that make the list grow.
    void record(std::string call) {
        calls.push_back(call);
        if (loop != nullptr) {
            times.push_back(loop->now());
        }
        if (onCall) {
            onCall(call);
        }
    }
    // Calls since the last take, so each step of a test sees only its own.
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    bool openSucceeds = false;
    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    KeyBacklog backlog;
    // Set only by tests that care about time; while it is null, record() adds nothing to `times`.
    platform::Loop* loop = nullptr;
    std::function<void(const std::string&)> onCall;
    std::vector<std::string> calls;
    // Loop time of each recorded call. take() does not empty this list, so its indexes match those
    // of `calls` only while nothing was taken and the loop was set before the first call.
    std::vector<std::uint64_t> times;
};

} // namespace vexa::test
