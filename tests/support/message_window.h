#pragma once

// A window that keeps every message posted to it, in order, as the key dialogs receive UM_HOOK_KEY.

#include "hookbox/hook_box.h"
#include "hookbox/posted_message.h"
#include "workbench/controls/window_message.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

namespace vexa::test {

struct Posted {
    std::uint32_t message = 0;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
    bool operator==(const Posted&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Posted& posted) {
    return out << "{0x" << std::hex << posted.message << ", 0x" << posted.wParam << ", 0x" << posted.lParam << std::dec
               << "}";
}

// UM_HOOK_KEY as the library posts it.
inline Posted hookKey(std::uint8_t vk, bool released) {
    return {platform::UM_HOOK_KEY, vk, released ? hookbox::HOOK_KEY_UP : 0};
}

class MessageWindow : public QWidget {
public:
    std::intptr_t handle() const { return vexa::windowHandle(this); }
    const std::vector<Posted>& messages() const { return m_messages; }
    // Called with each message as it arrives.
    std::function<void(const Posted&)> onMessage;

protected:
    void customEvent(QEvent* event) override {
        if (const PostedMessageEvent* posted = postedMessage(event)) {
            m_messages.push_back({posted->message(), posted->wParam(), posted->lParam()});
            if (onMessage) {
                onMessage(m_messages.back());
            }
        }
    }

private:
    std::vector<Posted> m_messages;
};

} // namespace vexa::test
