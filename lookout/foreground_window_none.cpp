/*
 * Stands in for the window commands when there is no desktop to ask: queries find nothing,
 * commands do nothing, and the reason is logged once.
 */
#include "lookout/foreground_window.h"
#include "platform/log/debug_log.h"

#include <string>

namespace vexa {

namespace {

class NoForegroundWindow final : public ForegroundWindow {
public:
    explicit NoForegroundWindow(const char* reason) : m_reason(reason) {}

    std::optional<ForegroundInfo> GetForegroundWindow() override {
        sayWhyOnce();
        return std::nullopt;
    }
    void SendSysCommand(std::uint64_t, std::uint32_t) override { sayWhyOnce(); }
    void BringToFront(platform::WindowHandle) override { sayWhyOnce(); }

private:
    // The flag belongs to the object and is shared by all three methods, so whichever is called
    // first logs the warning and the others then stay silent.
    void sayWhyOnce() {
        if (!m_said) {
            m_said = true;
            platform::warningLog("Lookout: maximise, minimise and bringing a player to the front do nothing: " +
                                 m_reason);
        }
    }

    std::string m_reason;
    bool m_said = false;
};

} // namespace

std::unique_ptr<ForegroundWindow> createNoForegroundWindow(const char* reason) {
    return std::make_unique<NoForegroundWindow>(reason);
}

} // namespace vexa
