#include "platform/desktop/hot_key_answers.h"
#include "platform/desktop/window_ports.h"

namespace vexa::platform {

namespace {

class AbsentForeground final : public Foreground {
public:
    explicit AbsentForeground(std::string reason) : m_reason(std::move(reason)) {}
    std::optional<ForegroundWindow> foregroundWindow() override { return std::nullopt; }
    std::optional<std::string> unavailableReason() override { return m_reason; }

private:
    std::string m_reason;
};

class AbsentHotKeys final : public HotKeys {
public:
    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned, unsigned) override {
        m_answers.post({receiver, id, false});
        return false;
    }
    bool UnregisterHotKey(HotKeyReceiver, int) override { return false; }
    void setHotKeyHandler(HotKeyHandler) override {}
    void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) override { m_answers.setHandler(std::move(handler)); }

private:
    HotKeyAnswers m_answers;
};

class AbsentWindowCommands final : public WindowCommands {
public:
    std::optional<ForegroundInfo> GetForegroundWindow() override { return std::nullopt; }
    void SendSysCommand(std::uint64_t, std::uint32_t) override {}
    void BringToFront(std::uint64_t) override {}
};

} // namespace

std::unique_ptr<Foreground> createAbsentForeground(std::string reason) {
    return std::make_unique<AbsentForeground>(std::move(reason));
}

std::unique_ptr<HotKeys> createAbsentHotKeys() {
    return std::make_unique<AbsentHotKeys>();
}

std::unique_ptr<WindowCommands> createAbsentWindowCommands() {
    return std::make_unique<AbsentWindowCommands>();
}

} // namespace vexa::platform
