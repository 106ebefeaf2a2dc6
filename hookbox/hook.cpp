#include "hookbox/hook.h"

#include "hookbox/hook_box.h"
#include "hookbox/posted_message.h"

#include <QCoreApplication>

namespace vexa::hookbox {

Hook::Hook(QWidget* window, bool delivering) : QObject(QCoreApplication::instance()), m_window(window) {
    m_source = openKeySource([this](std::uint8_t vk, bool released) { deliver(vk, released); },
                             [this] { return m_window.data(); });
    m_source->setEnabled(delivering);
}

void Hook::setWindow(QWidget* window) {
    m_window = window;
}

void Hook::setDelivering(bool delivering) {
    m_source->setEnabled(delivering);
}

// Posted, as the dialogs expect: the keystroke is handled from the loop, after what the window is doing.
// A window that is destroyed before then takes its pending messages with it.
void Hook::deliver(std::uint8_t vk, bool released) {
    if (m_window.isNull()) {
        return;
    }
    QCoreApplication::postEvent(m_window.data(),
                                new PostedMessageEvent(platform::UM_HOOK_KEY, vk, released ? HOOK_KEY_UP : 0));
}

} // namespace vexa::hookbox
