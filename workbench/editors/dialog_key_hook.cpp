/*
 * Forwards a dialog's calls to its hook binding, if there is one, and recognises the key messages
 * that come back. start() installs the window before turning delivery on, and stop() undoes this
 * in reverse order.
 */
#include "workbench/editors/dialog_key_hook.h"

#include "common/messages/program_messages.h"
#include "hookbox/posted_message.h"
#include "workbench/controls/window_message.h"

namespace vexa {

void DialogKeyHook::start(const QWidget* dialog) {
    if (m_hook) {
        m_hook->installhook(windowHandle(dialog));
        m_hook->SetHookStatus(1);
    }
}

void DialogKeyHook::stop() {
    if (m_hook) {
        m_hook->SetHookStatus(0);
        m_hook->removehook();
    }
}

void DialogKeyHook::setStatus(std::int32_t status) {
    if (m_hook) {
        m_hook->SetHookStatus(status);
    }
}

std::optional<HookKey> hookKeyOf(const QEvent* event) {
    // Other events and other posted messages give nullopt, so the caller can tell them from a key.
    const PostedMessageEvent* posted = postedMessage(event);
    if (posted == nullptr || posted->message() != UM_HOOK_KEY) {
        return std::nullopt;
    }
    return HookKey{static_cast<quintptr>(posted->wParam()), static_cast<qintptr>(posted->lParam())};
}

} // namespace vexa
