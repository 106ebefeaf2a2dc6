#pragma once

// A window message posted to a window of this Qt program. The window is the QWidget whose address is its
// handle; the message reaches it from the event loop of its thread as a PostedMessageEvent, which the
// widget takes in QObject::customEvent:
//
//     void customEvent(QEvent* event) override {
//         if (const PostedMessageEvent* posted = postedMessage(event)) { ... posted->message() ... }
//     }

#include "platform/bus/messages.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdint>

namespace vexa {

inline constexpr QEvent::Type POSTED_MESSAGE_EVENT = static_cast<QEvent::Type>(QEvent::User + 0x400);

class PostedMessageEvent final : public QEvent {
public:
    PostedMessageEvent(std::uint32_t message, platform::WParam wParam, platform::LParam lParam)
        : QEvent(POSTED_MESSAGE_EVENT), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

    std::uint32_t message() const { return m_message; }
    platform::WParam wParam() const { return m_wParam; }
    platform::LParam lParam() const { return m_lParam; }

private:
    std::uint32_t m_message;
    platform::WParam m_wParam;
    platform::LParam m_lParam;
};

// The posted message an event carries, or null for any other event.
inline const PostedMessageEvent* postedMessage(const QEvent* event) {
    return event->type() == POSTED_MESSAGE_EVENT ? static_cast<const PostedMessageEvent*>(event) : nullptr;
}

// The live widget a handle names, or null. The handle is only compared with the application's widgets,
// never followed, so a stale or made-up handle names nothing.
inline QWidget* widgetOfHandle(std::intptr_t handle) {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (reinterpret_cast<std::intptr_t>(widget) == handle) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace vexa
