#include "workbench/controls/window_message.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vexa {

qintptr windowHandle(const QWidget* widget) {
    return reinterpret_cast<qintptr>(widget);
}

void sendToParent(QWidget* from, const WindowMessage& message) {
    if (auto* target = dynamic_cast<WindowMessageTarget*>(from->parentWidget())) {
        target->windowMessage(from, message);
    }
}

void postToParent(QWidget* from, const WindowMessage& message) {
    QWidget* parent = from->parentWidget();
    if (parent == nullptr) {
        return;
    }
    QPointer<QWidget> sender(from);
    QPointer<QWidget> receiver(parent);
    QTimer::singleShot(0, parent, [sender, receiver, message] {
        if (sender.isNull() || receiver.isNull()) {
            return;
        }
        if (auto* target = dynamic_cast<WindowMessageTarget*>(receiver.data())) {
            target->windowMessage(sender.data(), message);
        }
    });
}

} // namespace vexa
