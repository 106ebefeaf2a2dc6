#pragma once

// A key dialog's binding of the hook library, from the dialog's creation to its destruction: keys are
// delivered to the dialog while it is shown and capturing, and the binding is stopped and removed when
// the dialog is hidden or destroyed. Without a binding every call does nothing.

#include "workbench/editors/key_hook.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>

class QEvent;
class QWidget;

namespace vexa {

class DialogKeyHook {
public:
    ~DialogKeyHook() { stop(); }

    void bind(const KeyHookFactory& factory) { m_hook = factory ? factory() : nullptr; }
    // "installhook" with the dialog and "SetHookStatus"(1).
    void start(const QWidget* dialog);
    // "SetHookStatus"(0) and "removehook".
    void stop();
    void setStatus(std::int32_t status);

private:
    std::unique_ptr<KeyHook> m_hook;
};

// The code and flags of a UM_HOOK_KEY the event carries.
struct HookKey {
    quintptr code = 0;
    qintptr flags = 0;
};
std::optional<HookKey> hookKeyOf(const QEvent* event);

} // namespace vexa
