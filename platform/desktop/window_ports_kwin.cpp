#include "platform/desktop/kwin_windows.h"
#include "platform/desktop/window_ports.h"
#include "platform/runtime/install_layout.h"
#include "platform/runtime/runtime_dir.h"

#include <memory>

namespace vexa::platform {

namespace {

class KWinForeground final : public Foreground {
public:
    explicit KWinForeground(std::shared_ptr<KWinWindows> kwin) : m_kwin(std::move(kwin)) {}
    std::optional<ForegroundWindow> foregroundWindow() override { return m_kwin->foregroundWindow(); }
    std::optional<std::string> unavailableReason() override { return std::nullopt; }

private:
    std::shared_ptr<KWinWindows> m_kwin;
};

class KWinWindowCommands final : public WindowCommands {
public:
    explicit KWinWindowCommands(std::shared_ptr<KWinWindows> kwin) : m_kwin(std::move(kwin)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override { return m_kwin->focusedWindow(); }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        m_kwin->sendSysCommand(window, command);
    }
    // A Wayland client may not raise another program's window, and the script acts on the active window
    // only: a player stays where it is.
    void BringToFront(std::uint64_t) override {}

private:
    std::shared_ptr<KWinWindows> m_kwin;
};

} // namespace

KWinPorts createKWinWindowPorts() {
    const PrivateFolder folder = runtimeFolder();
    if (!folder.path) {
        return {nullptr, nullptr, folder.problem};
    }
    auto kwin = std::make_shared<KWinWindows>();
    const std::string problem = kwin->start(installLayout().data / "KWin" / "vexa-focus.js", *folder.path);
    if (!problem.empty()) {
        return {nullptr, nullptr, problem};
    }
    return {std::make_unique<KWinForeground>(kwin), std::make_unique<KWinWindowCommands>(kwin), {}};
}

} // namespace vexa::platform
