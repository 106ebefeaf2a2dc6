#include "platform/desktop/window_ports.h"

namespace vexa::platform {

namespace {

class RaisingThrough final : public WindowCommands {
public:
    RaisingThrough(std::unique_ptr<WindowCommands> commands, std::unique_ptr<WindowCommands> raising)
        : m_commands(std::move(commands)), m_raising(std::move(raising)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override { return m_commands->GetForegroundWindow(); }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        m_commands->SendSysCommand(window, command);
    }
    void BringToFront(std::uint64_t busWindow) override { m_raising->BringToFront(busWindow); }

private:
    std::unique_ptr<WindowCommands> m_commands;
    std::unique_ptr<WindowCommands> m_raising;
};

} // namespace

std::unique_ptr<WindowCommands> raisingThrough(std::unique_ptr<WindowCommands> commands,
                                               std::unique_ptr<WindowCommands> raising) {
    return std::make_unique<RaisingThrough>(std::move(commands), std::move(raising));
}

} // namespace vexa::platform
