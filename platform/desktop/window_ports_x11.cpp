#include "platform/desktop/hot_key_answers.h"
#include "platform/desktop/window_ports.h"
#include "platform/desktop/x11_desktop.h"

namespace vexa::platform {

namespace {

class X11Foreground final : public Foreground {
public:
    explicit X11Foreground(std::shared_ptr<X11Desktop> x11) : m_x11(std::move(x11)) {}
    std::optional<ForegroundWindow> foregroundWindow() override { return m_x11->foregroundWindow(); }
    std::optional<std::string> unavailableReason() override { return m_x11->unavailableReason(); }

private:
    std::shared_ptr<X11Desktop> m_x11;
};

class X11HotKeys final : public HotKeys {
public:
    explicit X11HotKeys(std::shared_ptr<X11Desktop> x11) : m_x11(std::move(x11)) {}
    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) override {
        const bool registered = m_x11->registerHotKey({receiver, id, modifiers, virtualKey});
        m_answers.post({receiver, id, registered, registered ? std::string() : refusal()});
        return registered;
    }
    bool UnregisterHotKey(HotKeyReceiver receiver, int id) override { return m_x11->unregisterHotKey(receiver, id); }
    void setHotKeyHandler(HotKeyHandler handler) override { m_x11->setHotKeyHandler(std::move(handler)); }
    void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) override { m_answers.setHandler(std::move(handler)); }

private:
    std::string refusal() {
        return m_x11->unavailableReason().value_or("another program holds it, or this keyboard has no such key");
    }

    std::shared_ptr<X11Desktop> m_x11;
    HotKeyAnswers m_answers;
};

class X11WindowCommands final : public WindowCommands {
public:
    explicit X11WindowCommands(std::shared_ptr<X11Desktop> x11) : m_x11(std::move(x11)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override { return m_x11->focusedWindow(); }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        m_x11->sendSysCommand(window, command);
    }
    void BringToFront(std::uint64_t busWindow) override { m_x11->bringToFront(busWindow); }

private:
    std::shared_ptr<X11Desktop> m_x11;
};

} // namespace

WindowPorts createX11WindowPorts() {
    const auto x11 = std::make_shared<X11Desktop>();
    return {std::make_unique<X11Foreground>(x11), std::make_unique<X11HotKeys>(x11),
            std::make_unique<X11WindowCommands>(x11)};
}

} // namespace vexa::platform
