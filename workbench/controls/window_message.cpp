/*
 * Delivers control messages to widgets that implement WindowMessageTarget, either directly within
 * the call or through a zero-length timer. A widget that does not implement it is passed over.
 */
#include "workbench/controls/window_message.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vexa {

qintptr windowHandle(const QWidget* widget) {
    return reinterpret_cast<qintptr>(widget);
}

void sendToParent(QWidget* from, const WindowMessage& message) {
    // The cast also yields null when there is no parent.
    if (auto* target = dynamic_cast<WindowMessageTarget*>(from->parentWidget())) {
        target->windowMessage(from, message);
    }
}

void postToParent(QWidget* from, const WindowMessage& message) {
    postMessageTo(from->parentWidget(), from, message);
}

void postMessageTo(QWidget* to, QWidget* from, const WindowMessage& message) {
    if (to == nullptr) {
        return;
    }
    QPointer<QWidget> sender(from);
    QPointer<QWidget> receiver(to);
    // The lambda keeps its own copy of the message, and the guarded pointers turn null if either
    // widget dies before the timer fires.
    QTimer::singleShot(0, to, [sender, receiver, message] {
        if (sender.isNull() || receiver.isNull()) {
            return;
        }
        if (auto* target = dynamic_cast<WindowMessageTarget*>(receiver.data())) {
            target->windowMessage(sender.data(), message);
        }
    });
}

} // namespace vexa
