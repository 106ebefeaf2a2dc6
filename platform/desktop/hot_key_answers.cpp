#include "platform/desktop/hot_key_answers.h"

#include <QCoreApplication>

namespace vexa::platform {

void HotKeyAnswers::post(const HotKeyAnswer& answer) {
    if (!m_handler || QCoreApplication::instance() == nullptr) {
        return;
    }
    // The handler in force when the answer is delivered takes it, as with hot-key presses.
    QMetaObject::invokeMethod(
        &m_context,
        [this, answer] {
            if (m_handler) {
                m_handler(answer);
            }
        },
        Qt::QueuedConnection);
}

} // namespace vexa::platform
