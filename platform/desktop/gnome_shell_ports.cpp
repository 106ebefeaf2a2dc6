#include "platform/desktop/gnome_shell_focus.h"
#include "platform/desktop/window_ports.h"

#include <memory>

namespace vexa::platform {

namespace {

class GnomeShellForeground final : public Foreground {
public:
    explicit GnomeShellForeground(std::shared_ptr<GnomeShellFocus> focus) : m_focus(std::move(focus)) {}
    std::optional<ForegroundWindow> foregroundWindow() override { return m_focus->foregroundWindow(); }
    std::optional<std::string> unavailableReason() override { return std::nullopt; }

private:
    std::shared_ptr<GnomeShellFocus> m_focus;
};

class GnomeShellWindowCommands final : public WindowCommands {
public:
    explicit GnomeShellWindowCommands(std::shared_ptr<GnomeShellFocus> focus) : m_focus(std::move(focus)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override { return m_focus->foregroundInfo(); }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        m_focus->sendSysCommand(window, command);
    }
    // The shell keeps the focus from being taken by other programs, and the extension offers no way around
    // that; the suite's own windows run through XWayland, where the desktop raises them through X11.
    void BringToFront(std::uint64_t) override {}

private:
    std::shared_ptr<GnomeShellFocus> m_focus;
};

} // namespace

FoundPorts findGnomeShellPorts() {
    auto focus = std::make_shared<GnomeShellFocus>(QDBusConnection::sessionBus());
    if (!focus->answered()) {
        return {{},
                std::string("GNOME Shell's extension for Lookout does not answer; enable it with: "
                            "gnome-extensions enable ") +
                    GNOME_SHELL_EXTENSION_UUID + " (then log in again on Wayland)"};
    }
    return {{std::make_unique<GnomeShellForeground>(focus), nullptr, std::make_unique<GnomeShellWindowCommands>(focus)},
            {}};
}

} // namespace vexa::platform
