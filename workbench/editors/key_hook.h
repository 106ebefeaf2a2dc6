#pragma once

// What a key dialog binds of the hook library (hookbox/hook_box.h): its three functions, each skipped when
// the library or the function is missing, so that the dialog works on without key capture. Each dialog
// makes its own binding from a KeyHookFactory when it is initialised and keeps it until it is destroyed.
//
// The library posts UM_HOOK_KEY to the installed window (windowHandle() of the dialog's widget), which
// takes it in customEvent (postedMessage() of hookbox/posted_message.h): wParam is the virtual-key code,
// bit 0x80 of lParam is set for a release.

#include <cstdint>
#include <functional>
#include <memory>

namespace vexa {

class KeyHook {
public:
    virtual ~KeyHook() = default;
    virtual void installhook(std::intptr_t window) = 0;
    virtual void removehook() = 0;
    virtual void SetHookStatus(std::int32_t status) = 0;
};

using KeyHookFactory = std::function<std::unique_ptr<KeyHook>()>;

} // namespace vexa
