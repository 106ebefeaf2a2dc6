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
    explicit AbsentHotKeys(std::string reason) : m_reason(std::move(reason)) {}
    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned, unsigned) override {
        m_answers.post({receiver, id, false, m_reason});
        return false;
    }
    bool UnregisterHotKey(HotKeyReceiver, int) override { return false; }
    void setHotKeyHandler(HotKeyHandler) override {}
    void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) override { m_answers.setHandler(std::move(handler)); }

private:
    std::string m_reason;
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

std::unique_ptr<HotKeys> createAbsentHotKeys(std::string reason) {
    return std::make_unique<AbsentHotKeys>(std::move(reason));
}

std::unique_ptr<WindowCommands> createAbsentWindowCommands() {
    return std::make_unique<AbsentWindowCommands>();
}

} // namespace vexa::platform
