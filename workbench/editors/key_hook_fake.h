#pragma once

// The hook library of a test, on the loop's clock. Dialogs bind it through factory() as they bind the
// library; the test plays the user's keys. While a window is installed and delivery is on, each key
// reaches that window as UM_HOOK_KEY when the loop runs, exactly as the library posts it, and a held key
// repeats its press after the repeat delay and then every repeat interval. Every call the dialogs make is
// kept in calls(), in order. It must outlive the bindings it hands out.

#include "platform/loop/loop.h"
#include "workbench/editors/key_hook.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

class FakeHookBox : private platform::MessageTarget {
public:
    // A call of one of the three functions: the window of installhook, the status of SetHookStatus, 0 for
    // removehook.
    struct Call {
        std::string function;
        std::intptr_t argument = 0;
        bool operator==(const Call&) const = default;
    };

    explicit FakeHookBox(platform::Loop& loop);
    ~FakeHookBox() override;
    FakeHookBox(const FakeHookBox&) = delete;
    FakeHookBox& operator=(const FakeHookBox&) = delete;

    KeyHookFactory factory();
    std::unique_ptr<KeyHook> bind();

    void press(std::uint8_t vk);
    void release(std::uint8_t vk);
    // A press and its release.
    void tap(std::uint8_t vk);
    // Presses the key now and releases it `ms` later; meanwhile its press repeats. Another key pressed
    // meanwhile ends the repeat, as on the desktop.
    void hold(std::uint8_t vk, std::uint32_t ms);
    // The desktop's defaults: 660 ms, then every 40 ms.
    void setRepeat(std::uint32_t delayMs, std::uint32_t intervalMs);

    const std::vector<Call>& calls() const { return m_calls; }
    // The installed window's handle, 0 when none is installed.
    std::intptr_t window() const;
    bool delivering() const { return m_delivering; }

private:
    class Binding;

    void installhook(std::intptr_t window);
    void removehook();
    void SetHookStatus(std::int32_t status);
    void type(std::uint8_t vk, bool released);
    void stopHolding();
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;

    platform::Loop& m_loop;
    std::vector<Call> m_calls;
    QPointer<QWidget> m_window;
    bool m_delivering = false;
    std::uint32_t m_repeatDelayMs = 660;
    std::uint32_t m_repeatIntervalMs = 40;
    std::uint8_t m_held = 0;
    std::uint64_t m_releaseAt = 0;
};

} // namespace vexa
