#pragma once

// A desktop that tests set up and drive by hand: the foreground window, the process list and the session
// are whatever the test says, hot keys are recorded and pressed on request, and everything is delivered at
// once on the caller's thread, except the answers to hot-key claims, which wait for `answerHotKeys` as a
// real desktop's wait for its event loop.

#include "platform/desktop/desktop.h"
#include "platform/desktop/hot_key_table.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexa::platform {

class FakeDesktop final : public Desktop {
public:
    std::optional<ForegroundWindow> foregroundWindow() override { return m_foreground; }
    std::vector<ProcessEntry> processSnapshot() override;
    std::optional<std::string> executableName(ProcessId processId) override;
    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) override;
    bool UnregisterHotKey(HotKeyReceiver receiver, int id) override;
    void setHotKeyHandler(HotKeyHandler handler) override { m_hotKeyHandler = std::move(handler); }
    void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) override { m_answerHandler = std::move(handler); }
    void setSessionHandler(SessionHandler handler) override { m_sessionHandler = std::move(handler); }
    std::optional<std::string> unavailableReason() override { return m_unavailableReason; }
    // The window commands have no window to act on here; the key functions' tests have doubles of their own.
    std::optional<ForegroundInfo> GetForegroundWindow() override { return std::nullopt; }
    void SendSysCommand(std::uint64_t, std::uint32_t) override {}
    void BringToFront(std::uint64_t) override {}

    void setForegroundWindow(std::optional<ForegroundWindow> window) { m_foreground = window; }
    void setProcesses(std::vector<ProcessEntry> processes) { m_processes = std::move(processes); }
    void setUnavailableReason(std::optional<std::string> reason) { m_unavailableReason = std::move(reason); }

    // Another program owns this combination: registering it fails.
    void claimElsewhere(unsigned modifiers, unsigned virtualKey) { m_claimedElsewhere.emplace(modifiers, virtualKey); }

    // The desktop asks the user about this combination, who declines: the claim seems to wait, and its
    // answer refuses it for `reason`.
    void refuseWhenAsked(unsigned modifiers, unsigned virtualKey, std::string reason) {
        m_refusedWhenAsked.insert_or_assign({modifiers, virtualKey}, std::move(reason));
    }

    // The desktop asks the user about this combination, who agrees to the keys `trigger` describes.
    void bindWhenAsked(unsigned modifiers, unsigned virtualKey, std::string trigger) {
        m_boundWhenAsked.insert_or_assign({modifiers, virtualKey}, std::move(trigger));
    }

    const std::vector<HotKeyEvent>& hotKeys() const { return m_hotKeys.registrations(); }

    // The user presses the combination; returns whether a registration took it.
    bool pressHotKey(unsigned modifiers, unsigned virtualKey);

    // Hands the answers to the claims so far to the answer handler.
    void answerHotKeys();

    // The session changes; returns whether anyone was listening.
    bool sendSessionEvent(int event);

    bool sessionWatched() const { return static_cast<bool>(m_sessionHandler); }
    int snapshotCount() const { return m_snapshotCount; }

private:
    std::optional<ForegroundWindow> m_foreground;
    std::vector<ProcessEntry> m_processes;
    std::optional<std::string> m_unavailableReason;
    std::set<std::pair<unsigned, unsigned>> m_claimedElsewhere;
    std::map<std::pair<unsigned, unsigned>, std::string> m_refusedWhenAsked;
    std::map<std::pair<unsigned, unsigned>, std::string> m_boundWhenAsked;
    HotKeyTable m_hotKeys;
    HotKeyHandler m_hotKeyHandler;
    HotKeyAnswerHandler m_answerHandler;
    std::vector<HotKeyAnswer> m_pendingAnswers;
    SessionHandler m_sessionHandler;
    int m_snapshotCount = 0;
};

} // namespace vexa::platform
