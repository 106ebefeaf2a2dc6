/*
 * Plays key presses to an installed widget through the loop and records the hook calls made. Each
 * binding just forwards to the one fake, so the installed window, the delivery flag and the call
 * list are shared by all bindings. hold() starts a repeat timer and a release timer whose ticks
 * arrive in handleMessage; m_held names the key meanwhile, 0 meaning none.
 */
#include "workbench/editors/key_hook_fake.h"

#include "hookbox/hook_box.h"
#include "hookbox/posted_message.h"

#include <QCoreApplication>

namespace vexa {

namespace {

constexpr platform::WParam REPEAT_TIMER = 1;
constexpr platform::WParam RELEASE_TIMER = 2;

} // namespace

class FakeHookBox::Binding final : public KeyHook {
public:
    explicit Binding(FakeHookBox& box) : m_box(box) {}
    void installhook(std::intptr_t window) override { m_box.installhook(window); }
    void removehook() override { m_box.removehook(); }
    void SetHookStatus(std::int32_t status) override { m_box.SetHookStatus(status); }

private:
    FakeHookBox& m_box;
};

FakeHookBox::FakeHookBox(platform::Loop& loop) : m_loop(loop) {}

FakeHookBox::~FakeHookBox() {
    // A timer left running would call back into a destroyed object.
    m_loop.killTimers(this);
}

KeyHookFactory FakeHookBox::factory() {
    return [this] { return bind(); };
}

std::unique_ptr<KeyHook> FakeHookBox::bind() {
    return std::make_unique<Binding>(*this);
}

// Ends the repeat of a key held earlier but types no release for it.
void FakeHookBox::press(std::uint8_t vk) {
    stopHolding();
    type(vk, false);
}

void FakeHookBox::release(std::uint8_t vk) {
    if (vk == m_held) {
        stopHolding();
    }
    type(vk, true);
}

void FakeHookBox::tap(std::uint8_t vk) {
    press(vk);
    release(vk);
}

void FakeHookBox::hold(std::uint8_t vk, std::uint32_t ms) {
    press(vk);
    // Set after press(), whose stopHolding() would clear it again.
    m_held = vk;
    m_releaseAt = m_loop.now() + ms;
    m_loop.SetTimer(this, REPEAT_TIMER, m_repeatDelayMs);
    m_loop.SetTimer(this, RELEASE_TIMER, ms);
}

void FakeHookBox::setRepeat(std::uint32_t delayMs, std::uint32_t intervalMs) {
    m_repeatDelayMs = delayMs;
    m_repeatIntervalMs = intervalMs;
}

std::intptr_t FakeHookBox::window() const {
    return reinterpret_cast<std::intptr_t>(m_window.data());
}

void FakeHookBox::installhook(std::intptr_t window) {
    m_calls.push_back({hookbox::INSTALL_HOOK, window});
    // A handle that yields no widget is still recorded but leaves the earlier window installed.
    if (QWidget* widget = widgetOfHandle(window)) {
        m_window = widget;
    }
}

void FakeHookBox::removehook() {
    m_calls.push_back({hookbox::REMOVE_HOOK, 0});
    m_window.clear();
}

void FakeHookBox::SetHookStatus(std::int32_t status) {
    m_calls.push_back({hookbox::SET_HOOK_STATUS, status});
    m_delivering = status != 0;
}

// Judged when the key is typed, delivered when the loop runs, as a posted message is.
void FakeHookBox::type(std::uint8_t vk, bool released) {
    if (!m_delivering || m_window.isNull()) {
        return;
    }
    // The closure keeps its own weak pointer: a window destroyed before the loop runs gets
    // nothing, while a removehook() in between does not cancel the key.
    QPointer<QWidget> window = m_window;
    m_loop.post([window, vk, released] {
        if (!window.isNull()) {
            PostedMessageEvent message(platform::UM_HOOK_KEY, vk, released ? hookbox::HOOK_KEY_UP : 0);
            QCoreApplication::sendEvent(window.data(), &message);
        }
    });
}

void FakeHookBox::stopHolding() {
    m_loop.KillTimer(this, REPEAT_TIMER);
    m_loop.KillTimer(this, RELEASE_TIMER);
    m_held = 0;
}

platform::LResult FakeHookBox::handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam) {
    if (message != platform::WM_TIMER || m_held == 0) {
        return 0;
    }
    const std::uint8_t vk = m_held;
    if (wParam == RELEASE_TIMER) {
        release(vk);
    } else if (m_loop.now() < m_releaseAt) {
        // The first tick came after the repeat delay; from here on the interval applies. With 660
        // and 40, a hold of 1000 ms repeats at 660, 700 and so on up to 980, and the release
        // follows at 1000.
        m_loop.SetTimer(this, REPEAT_TIMER, m_repeatIntervalMs);
        type(vk, false);
    }
    return 0;
}

} // namespace vexa
